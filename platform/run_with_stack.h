// Work run on a stack of a known size, whatever the process's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmaron {

// Runs work to its end on a stack of its own, whatever the limit of the
// process's: `most` bytes (no more than an eighth of a limit on the address
// space), or half as much as often as it takes, but not less than `least`; an exception it throws passes out
// here. 0 when it ran, else the system's error code when no such stack could be had (work never ran).
std::uint32_t RunWithStack(std::size_t most, std::size_t least, const std::function<void()>& work);

}  // namespace velmaron
