// How many threads suit a walk of a directory on this system's disks.
#pragma once

#include <cstddef>

namespace velmaron {

// For the directory open as dirFd: on a local disk whose cache answers, one
// for each idle core (up to a few), a few where it waits on the device, many
// on a network share or a FUSE mount, where each call waits on a round trip.
std::size_t WalkThreadsFor(int dirFd);

}  // namespace velmaron
