// Setting a last-write time so that it is known to have taken. A local file
// system keeps what it accepts; a FUSE client may answer a setting with
// success and keep nothing (smbnetfs drops a time given with the access time
// omitted), so there the time is read back from what the kernel holds after
// the answer, which costs no request, and given again with the access time
// where it was dropped. FAT and exFAT answer a time they cannot hold (before
// 1980, after 2107, an odd second on FAT) with success and keep the nearest
// one they can: there too the time is read back, and put back as it was
// where it was not kept.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <map>
#include <set>

#include "platform/posix/disk/entry_stat.h"

namespace velmaron {

// Applies times (access, last-write; either may be UTIME_OMIT) to what the
// setting is about: 0, else errno.
using ApplyTimes = std::function<int(const timespec times[2])>;

class TimeSetting {
 public:
  explicit TimeSetting(FuseDevices& fuse) : fuse_(fuse) {}

  // Sets the last-write time of what fd (on device dev) is open on to
  // `when` through apply (futimens on fd where fd may be written through),
  // the access time left as it is: 0, errno, or kTimeNotKept when the file
  // system answered but did not keep it.
  int Set(int fd, dev_t dev, const timespec& when, const ApplyTimes& apply);
  // The same on a file system that keeps the nearest time it holds (FAT):
  // read back, and put back as it was where it was not kept.
  static int SetOnFat(int fd, const timespec& when, const ApplyTimes& apply);

 private:
  static int SetOnce(int fd, const timespec& when, bool withAccessTime, const ApplyTimes& apply);
  // Whether the file system on dev holds fewer times than it is given (FAT).
  bool HoldsFewerTimes(int fd, dev_t dev);

  FuseDevices& fuse_;
  // Devices whose client drops a last-write time given without the access
  // time: found at their first setting, then given both at once.
  std::set<dev_t> needAccessTime_;
  std::map<dev_t, bool> fewerTimes_;  // by device, asked once
};

}  // namespace velmaron
