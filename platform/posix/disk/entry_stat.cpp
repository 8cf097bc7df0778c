#include "platform/posix/disk/entry_stat.h"

#include <fcntl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <string>

#include "platform/posix/disk/mount_type.h"

namespace velmaron {

int StatEntry(int dirFd, const char* name, bool fromLookup, struct stat& st) {
  if (fromLookup) {
    struct statx sx;
    constexpr unsigned kWanted = STATX_TYPE | STATX_MODE | STATX_MTIME;
    const int result = statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, kWanted, &sx);
    if (result == 0 && (sx.stx_mask & kWanted) == kWanted) {
      st = {};
      st.st_mode = sx.stx_mode;
      st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      st.st_ino = sx.stx_ino;
      st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
      st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
      return 0;
    }
    // A kernel without statx, or an answer without the time, is asked the
    // ordinary way; a failure is its own.
    if (result != 0 && errno != ENOSYS && errno != EINVAL) return errno;
  }
  return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int IdentityOf(int fd, struct stat& st) {
  struct statx sx;
  constexpr unsigned kWanted = STATX_TYPE | STATX_INO;
  const int result = statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kWanted, &sx);
  if (result == 0 && (sx.stx_mask & kWanted) == kWanted) {
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    return 0;
  }
  if (result != 0 && errno != ENOSYS && errno != EINVAL) return errno;
  return fstat(fd, &st) == 0 ? 0 : errno;
}

bool FuseDevices::Contains(dev_t dev) {
  const auto found = known_.find(dev);
  if (found != known_.end()) return found->second;
  const std::optional<std::string> type = MountTypeOf(dev);
  return known_[dev] = type && IsFuseMountType(*type);
}

}  // namespace velmaron
