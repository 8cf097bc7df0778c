// A thread with a stack of a given size, the one thing RunWithStack needs
// from each system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace velmaron {

// Runs body to its end on a new thread whose stack holds `bytes`, and waits
// for it; body must throw nothing. 0 when it ran, else the system's error
// code when no such thread could be started (body never ran).
std::uint32_t RunOnStackThread(std::size_t bytes, const std::function<void()>& body);

}  // namespace velmaron
