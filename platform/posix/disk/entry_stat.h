// The lstat of a directory's entry, the one call the walk makes for every
// entry it reads a time from.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <map>

#include "time/moment.h"

namespace velmaron {

// The moment of a time a stat answer holds (its last-write time, to the
// nanosecond), with its local DOS date.
TMoment MomentOfFileTime(const timespec& time);
// The same time as an instant alone.
TInstant InstantOfFileTime(const timespec& time);

// lstat of name in dirFd into st (type, device and times): 0, else errno.
// With fromLookup the kernel answers with the attributes it holds rather than
// asking the file system again: on FUSE a name whose cached answer has run out
// is looked up afresh, and the lookup brings its attributes, so asking again
// would be a second round trip for the same answer.
int StatEntry(int dirFd, const char* name, bool fromLookup, struct stat& st);

// The identity of an open descriptor into st (its device, inode number and
// type; nothing else is filled): 0, else errno. None of these changes while
// it is open, so what the kernel holds is the answer and no file system is
// asked: on a share with no attribute cache an fstat is a round trip.
int IdentityOf(int fd, struct stat& st);

// The last-write time the kernel holds for an open descriptor into time: 0,
// else errno. The file system is not asked where the kernel can answer: right
// after a setting, this is what the file system answered to it.
int HeldLastWriteTime(int fd, timespec& time);

// Whether devices are FUSE mounts, each read once from the mount table; where
// the table cannot be read the answer is no, and every lstat asks the file
// system.
class FuseDevices {
 public:
  bool Contains(dev_t dev);

 private:
  std::map<dev_t, bool> known_;
};

}  // namespace velmaron
