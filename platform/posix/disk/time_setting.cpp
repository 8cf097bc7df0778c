#include "platform/posix/disk/time_setting.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/disk_interface.h"

namespace velmaron {

int TimeSetting::SetOnce(int fd, const timespec& when, bool withAccessTime, const ApplyTimes& apply) {
  timespec times[2] = {{0, UTIME_OMIT}, when};
  if (withAccessTime) {
    // Its current value, so that giving it changes nothing.
    struct stat st;
    if (fstat(fd, &st) != 0) return errno;
    times[0] = st.st_atim;
  }
  return apply(times);
}

int TimeSetting::Set(int fd, dev_t dev, const timespec& when, const ApplyTimes& apply) {
  const bool withAccessTime = needAccessTime_.count(dev) != 0;
  if (const int error = SetOnce(fd, when, withAccessTime, apply); error != 0) return error;
  if (!fuse_.Contains(dev)) return 0;
  timespec kept{};
  if (const int error = HeldLastWriteTime(fd, kept); error != 0) return error;
  // The seconds tell a time dropped from one kept: a client may keep fewer
  // digits of a fraction than it was given.
  if (kept.tv_sec == when.tv_sec) return 0;
  if (withAccessTime) return static_cast<int>(kTimeNotKept);
  // Dropped: given again with the access time, as every setting on this
  // device will be from now on.
  needAccessTime_.insert(dev);
  return Set(fd, dev, when, apply);
}

}  // namespace velmaron
