/*
 * Answers stat questions about directory entries and open descriptors. Each asks statx first, for
 * only the fields it needs and without forcing a sync, and falls back to fstatat or fstat when
 * statx is missing, refuses the call, or leaves a wanted field out. It also turns file times into
 * instants and moments, and records once per device whether that device is a FUSE mount.
 */
#include "platform/posix/disk/entry_stat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_moment.h"
#include "platform/posix/disk/mount_type.h"

namespace velmaron {

TInstant InstantOfFileTime(const timespec& time) {
  // tv_nsec stays below one billion, so it fits the 32-bit field.
  return TInstant{time.tv_sec, static_cast<std::int32_t>(time.tv_nsec)};
}

TMoment MomentOfFileTime(const timespec& time) { return MomentOfInstant(InstantOfFileTime(time)); }

namespace {

// statx of the fields wanted, as a struct stat: 0 or its own error, else
// nothing where the kernel has no statx or left a wanted field out, to be
// asked the ordinary way.
std::optional<int> StatxAsStat(int dirFd, const char* name, int flags, unsigned wanted, struct stat& st) {
  struct statx sx;
  if (statx(dirFd, name, flags | AT_STATX_DONT_SYNC, wanted, &sx) != 0) {
    // ENOSYS (no statx) and EINVAL (flags or mask refused) fall back to the ordinary call rather
    // than fail.
    if (errno == ENOSYS || errno == EINVAL) return std::nullopt;
    return errno;
  }
  // If the file system could not supply a wanted field, the ordinary call is asked instead of
  // returning a zero.
  if ((sx.stx_mask & wanted) != wanted) return std::nullopt;
  st = {};
  st.st_mode = sx.stx_mode;
  st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  st.st_ino = sx.stx_ino;
  st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
  st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
  return 0;
}

}  // namespace

int StatEntry(int dirFd, const char* name, bool fromLookup, struct stat& st) {
  if (fromLookup) {
    constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_MTIME;
    if (const std::optional<int> error = StatxAsStat(dirFd, name, AT_SYMLINK_NOFOLLOW, kWanted, st))
      return *error;
  }
  return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int IdentityOf(int fd, struct stat& st) {
  if (const std::optional<int> error = StatxAsStat(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO, st))
    return *error;
  return fstat(fd, &st) == 0 ? 0 : errno;
}

int HeldLastWriteTime(int fd, timespec& time) {
  struct stat st;
  std::optional<int> error = StatxAsStat(fd, "", AT_EMPTY_PATH, STATX_MTIME, st);
  // If statx gave no answer, fstat sets error, so error holds a value before it is read.
  if (!error) error = fstat(fd, &st) == 0 ? 0 : errno;
  if (*error == 0) time = st.st_mtim;
  return *error;
}

bool FuseDevices::Contains(dev_t dev) {
  const auto found = known_.find(dev);
  if (found != known_.end()) return found->second;
  const std::optional<std::string> type = MountTypeOf(dev);
  // A device whose mount type cannot be read is stored as not FUSE, so the table is not read for
  // it again.
  return known_[dev] = type && IsFuseMountType(*type);
}

}  // namespace velmaron
