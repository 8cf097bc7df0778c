// How many more descriptors this process may open: the window of open
// directories is sized from it, so that descriptors inherited from the caller
// or a low limit never make a directory look unopenable.
#pragma once

#include <cstddef>

namespace velmaron {

// The descriptors still free under RLIMIT_NOFILE; SIZE_MAX when unlimited or unknown.
std::size_t FreeDescriptors();

}  // namespace velmaron
