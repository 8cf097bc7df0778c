// How many threads suit a walk of a directory on this system's disks.
#pragma once

#include <cstddef>
#include <string>

namespace velmaron {

// For the directory named dir (as it was typed): 1 on a local drive, many on
// a network share, where each call waits on a round trip.
std::size_t WalkThreadsFor(const std::string& dir);

}  // namespace velmaron
