// Whether a local directory's entries come from the kernel's cache: a walk
// answered from memory gains nothing from more threads, which only cost
// processor time; one that waits on the device keeps several reads in flight.
#pragma once

namespace velmaron {

// Lists the directory open as dirFd (through a copy of the descriptor, so
// nothing is looked up by name) and examines up to 64 of its entries, timing each lstat: true
// when they are answered as from memory. One that waits on the device takes a
// hundred microseconds and more, one answered from memory a few; one slow
// answer may be the scheduler's doing, two are taken for the device.
bool AnswersFromCache(int dirFd);

}  // namespace velmaron
