#include "platform/posix/disk/time_setting.h"

#include <fcntl.h>
#include <sys/statfs.h>

#include <cerrno>

#include "platform/disk_interface.h"
#include "platform/posix/disk/fat_times.h"

namespace velmaron {

int TimeSetting::SetOnce(int fd, std::time_t seconds, bool withAccessTime, const ApplyTimes& apply) {
  timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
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

int TimeSetting::Set(int fd, dev_t dev, std::time_t seconds, const ApplyTimes& apply) {
  const bool withAccessTime = needAccessTime_.count(dev) != 0;
  if (const int error = SetOnce(fd, seconds, withAccessTime, apply); error != 0) return error;
  const bool fuse = fuse_.Contains(dev);
  if (!fuse && !HoldsFewerTimes(fd, dev)) return 0;
  timespec kept{};
  if (const int error = HeldLastWriteTime(fd, kept); error != 0) return error;
  if (kept.tv_sec == seconds) return 0;
  // FAT kept the nearest time it holds; given again it would keep the same.
  if (!fuse) return static_cast<int>(kTimeNotKept);
  if (withAccessTime) return static_cast<int>(kTimeNotKept);
  // Dropped: given again with the access time, as every setting on this
  // device will be from now on.
  needAccessTime_.insert(dev);
  return Set(fd, dev, seconds, apply);
}

}  // namespace velmaron
