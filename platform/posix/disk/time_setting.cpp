#include "platform/posix/disk/time_setting.h"

#include <fcntl.h>
#include <sys/statfs.h>

#include <cerrno>

#include "platform/disk_interface.h"
#include "platform/posix/disk/fat_times.h"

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

bool TimeSetting::HoldsFewerTimes(int fd, dev_t dev) {
  const auto found = fewerTimes_.find(dev);
  if (found != fewerTimes_.end()) return found->second;
  struct statfs fs;
  return fewerTimes_[dev] = fstatfs(fd, &fs) == 0 && FatKindOf(static_cast<std::int64_t>(fs.f_type));
}

// FAT answers with success and keeps the nearest time it holds: the time is
// read back, and one not kept is put back as it was, so that a directory
// whose setting failed keeps its time, as on every other file system, and
// its parent takes the time the listing showed for it.
int TimeSetting::SetOnFat(int fd, const timespec& when, const ApplyTimes& apply) {
  timespec before{};
  if (const int error = HeldLastWriteTime(fd, before); error != 0) return error;
  if (const int error = SetOnce(fd, when, false, apply); error != 0) return error;
  timespec kept{};
  if (const int error = HeldLastWriteTime(fd, kept); error != 0) return error;
  if (kept.tv_sec == when.tv_sec) return 0;
  const timespec back[2] = {{0, UTIME_OMIT}, before};
  apply(back);
  return static_cast<int>(kTimeNotKept);
}

int TimeSetting::Set(int fd, dev_t dev, const timespec& when, const ApplyTimes& apply) {
  const bool fuse = fuse_.Contains(dev);
  if (!fuse && HoldsFewerTimes(fd, dev)) return SetOnFat(fd, when, apply);
  const bool withAccessTime = needAccessTime_.count(dev) != 0;
  if (const int error = SetOnce(fd, when, withAccessTime, apply); error != 0) return error;
  if (!fuse) return 0;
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
