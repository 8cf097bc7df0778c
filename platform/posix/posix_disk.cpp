#include "platform/posix/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/posix/free_descriptors.h"
#include "platform/local_moment.h"

namespace velmaron {
namespace {

// Never blocks (a FIFO named by mistake), never follows a link swapped in
// below the named directory, and leaves the access time alone when allowed.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Every directory on the way down holds its whole path (in the engine's frames,
// here and in its searches), so memory grows with the square of the depth: a
// chain of a few ten thousand one-letter directories, which any user can make,
// would take gigabytes. Paths beyond twice what the kernel takes in one call
// are passed over like directories that cannot be opened, and reported so.
constexpr std::size_t kMaxPathLength = 2 * PATH_MAX;


bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }

int OpenDirectoryAt(int dirFd, const char* name, bool followLinks) {
  const int flags = kDirectoryFlags | (followLinks ? 0 : O_NOFOLLOW);
  int fd = openat(dirFd, name, flags | O_NOATIME);
  // O_NOATIME is only granted to the owner; others read without it.
  if (fd < 0 && errno == EPERM) fd = openat(dirFd, name, flags);
  return fd;
}

bool SameDirectory(int fd, dev_t dev, ino_t ino) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

TMoment MomentOfFileTime(const timespec& mtime) {
  return MomentOfInstant(TInstant{mtime.tv_sec, static_cast<std::int32_t>(mtime.tv_nsec)});
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

PosixDisk::PosixDisk(std::size_t maxOpenLevels)
    : maxOpenLevels_(maxOpenLevels < 2 ? 2 : maxOpenLevels), window_(maxOpenLevels_) {}

PosixDisk::~PosixDisk() {
  for (Level& level : levels_) CloseLevel(level);
  for (Handle& handle : handles_) {
    if (handle.pathFd >= 0) close(handle.pathFd);
  }
}

int PosixDisk::Fail(int error) {
  lastError_ = error != 0 ? error : EIO;
  return lastError_;
}

std::uint32_t PosixDisk::LastError() const { return static_cast<std::uint32_t>(lastError_); }

// Always in English, as the program's own words beside it are, whatever the
// locale the settings were read from.
std::string PosixDisk::ErrorText(std::uint32_t code) const {
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
  const int error = static_cast<int>(code);
  const char* text = plain != nullptr ? strerror_l(error, plain) : strerror(error);
  return text != nullptr ? text : "error " + std::to_string(code);
}

// Running out of descriptors makes no directory unopenable: the window of
// open levels narrows and the open is tried again, until only the levels that
// are needed are left; then the failure is the caller's, and reported.
template <typename Open>
int PosixDisk::WithDescriptor(Open open) {
  for (;;) {
    const int fd = open();
    if (fd >= 0 || !OutOfDescriptors(errno)) return fd;
    const int error = errno;
    if (!NarrowWindow()) {
      errno = error;
      return fd;
    }
  }
}

// The shallowest open level below the named one is closed (it is reopened
// from its child on the way back up); the deepest, which the caller is
// working from, stays.
bool PosixDisk::NarrowWindow() {
  std::size_t open = 0;
  for (std::size_t d = 1; d < levels_.size(); ++d) open += levels_[d].fd >= 0;
  if (open <= 1) return false;
  window_ = open - 1;
  TrimOpenLevels();
  return true;
}

std::string PosixDisk::ChildPath(const std::string& dir, const std::string& name) const {
  return dir + "/" + name;
}

std::size_t PosixDisk::OpenDescriptors() const {
  std::size_t count = 0;
  for (const Level& level : levels_) count += level.fd >= 0;
  for (const Handle& handle : handles_) count += handle.pathFd >= 0;
  return count;
}

void PosixDisk::CloseLevel(Level& level) {
  if (level.fd >= 0) close(level.fd);
  level.fd = -1;
}

// The level of `path`: one already on the stack, a child of one on it (opened
// relative to its parent), or else a new named directory.
PosixDisk::Level* PosixDisk::Locate(const std::string& path) {
  if (path.size() > kMaxPathLength) {
    Fail(ENAMETOOLONG);
    return nullptr;
  }
  for (std::size_t depth = levels_.size(); depth-- > 0;) {
    const std::string& base = levels_[depth].path;
    if (path == base) {
      PopTo(depth);
      return EnsureOpen(depth) ? &levels_[depth] : nullptr;
    }
    if (path.size() > base.size() + 1 && path.compare(0, base.size(), base) == 0 &&
        path[base.size()] == '/' && path.find('/', base.size() + 1) == std::string::npos) {
      PopTo(depth);
      return PushChild(depth, path);
    }
  }
  return anchor_.empty() || path == anchor_ ? OpenRoot(path) : Descend(path);
}

PosixDisk::Level* PosixDisk::OpenRoot(const std::string& path) {
  PopTo(0);
  if (!levels_.empty()) CloseLevel(levels_[0]);
  levels_.clear();
  // Sized once a walk begins, from what its caller has left free.
  const std::size_t free = fixedWindow_ != 0 ? fixedWindow_ + kReservedDescriptors : FreeDescriptors();
  window_ = free > kReservedDescriptors + 1 ? std::min(maxOpenLevels_, free - kReservedDescriptors) : 1;
  // The named directory itself may be a link to a directory.
  const int fd = OpenDirectoryAt(AT_FDCWD, path.c_str(), true);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    Fail(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  levels_.push_back(Level{path, path, fd, st.st_dev, st.st_ino, nullptr});
  return &levels_.back();
}

PosixDisk::Level* PosixDisk::PushChild(std::size_t parent, const std::string& path) {
  if (!EnsureOpen(parent)) return nullptr;
  std::string name = path.substr(levels_[parent].path.size() + 1);
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[parent].fd, name.c_str(), false); });
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    Fail(errno);
    if (fd >= 0) close(fd);
    return nullptr;
  }
  levels_.push_back(Level{path, std::move(name), fd, st.st_dev, st.st_ino, nullptr});
  TrimOpenLevels();
  return &levels_.back();
}

// Leaves `depth` on top, reopening each ancestor on the way up from its child
// while the child is still open.
void PosixDisk::PopTo(std::size_t depth) {
  while (levels_.size() > depth + 1) {
    const std::size_t below = levels_.size() - 2;
    if (levels_[below].fd < 0) ReopenFromChild(below);
    CloseLevel(levels_.back());
    levels_.pop_back();
  }
}

bool PosixDisk::EnsureOpen(std::size_t depth) {
  if (levels_[depth].fd >= 0) return true;
  if (depth + 1 < levels_.size() && ReopenFromChild(depth)) return true;
  return ReopenFromAncestor(depth);
}

// ".." of an open child is its parent, provided it is still the directory we
// entered: a tree moved meanwhile is caught by the identity check.
bool PosixDisk::ReopenFromChild(std::size_t depth) {
  Level& level = levels_[depth];
  const int childFd = levels_[depth + 1].fd;
  if (childFd < 0) return false;
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(childFd, "..", false); });
  if (fd < 0) return false;
  if (!SameDirectory(fd, level.dev, level.ino)) {
    close(fd);
    return false;
  }
  level.fd = fd;
  TrimOpenLevels();
  return true;
}

bool PosixDisk::ReopenFromAncestor(std::size_t depth) {
  std::size_t open = depth;
  while (open > 0 && levels_[open].fd < 0) --open;
  if (levels_[open].fd < 0) {
    Fail(ENOENT);
    return false;
  }
  for (std::size_t d = open + 1; d <= depth; ++d) {
    Level& level = levels_[d];
    const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[d - 1].fd, level.name.c_str(), false); });
    if (fd < 0 || !SameDirectory(fd, level.dev, level.ino)) {
      Fail(fd < 0 ? errno : ENOENT);
      if (fd >= 0) close(fd);
      return false;
    }
    level.fd = fd;
    // On the way down only the window is held, never the whole way.
    TrimOpenLevels();
  }
  return true;
}

// Keeps the named directory and the deepest levels open; the levels between
// are reopened from their child on the way back up.
void PosixDisk::TrimOpenLevels() {
  std::size_t open = 0;
  for (std::size_t d = levels_.size(); d-- > 1;) {
    if (levels_[d].fd < 0) continue;
    if (++open > window_) CloseLevel(levels_[d]);
  }
}

bool PosixDisk::ReadListing(Level& level) {
  const int fd = WithDescriptor([&] { return dup(level.fd); });
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (dir == nullptr) {
    Fail(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  rewinddir(dir);
  auto listing = std::make_shared<Listing>();
  // readdir says it failed only through errno, which asking for an entry's
  // attributes in between may have set (EOPNOTSUPP where the file system has
  // none): it is cleared before every call, so only its own failure counts.
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (IsDotOrDotDot(entry->d_name)) continue;
    const std::uint32_t bits = windowsAttributes_.Of(level.fd, level.dev, level.path, entry->d_name);
    listing->push_back(Entry{entry->d_name, entry->d_type, static_cast<std::uint8_t>(bits)});
  }
  closedir(dir);
  if (error != 0) {
    Fail(error);
    return false;
  }
  level.listing = std::move(listing);
  return true;
}

int PosixDisk::FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes times,
                         TSearchRec& rec) {
  rec.Handle = -1;
  Level* level = Locate(dir);
  if (level == nullptr) {
    // A named plain file is searched like a directory without entries.
    struct stat st;
    const bool namedFile = lastError_ == ENOTDIR && levels_.empty() && stat(dir.c_str(), &st) == 0 &&
                           S_ISREG(st.st_mode);
    return namedFile ? kNoEntries : lastError_;
  }
  if (!level->listing && !ReadListing(*level)) return lastError_;
  auto search = std::make_unique<Search>(Search{dir, level->listing, 0, attrs, times});
  if (const int result = Advance(*search, rec); result != 0) return result;
  std::size_t slot = 0;
  while (slot < searches_.size() && searches_[slot]) ++slot;
  if (slot == searches_.size()) searches_.emplace_back();
  searches_[slot] = std::move(search);
  rec.Handle = static_cast<std::intptr_t>(slot);
  return 0;
}

int PosixDisk::FindNext(TSearchRec& rec) {
  if (rec.Handle < 0 || static_cast<std::size_t>(rec.Handle) >= searches_.size() ||
      !searches_[rec.Handle]) {
    return Fail(EBADF);
  }
  return Advance(*searches_[rec.Handle], rec);
}

void PosixDisk::FindClose(TSearchRec& rec) {
  if (rec.Handle >= 0 && static_cast<std::size_t>(rec.Handle) < searches_.size()) {
    searches_[rec.Handle].reset();
  }
  rec.Handle = -1;
}

// The next entry that qualifies: hidden ones (a leading ".", or the hidden or
// system bit where the file system keeps Windows attributes) only when asked
// for, directories only when asked for. An entry's type and time are its own:
// a symbolic link is never a directory here, and a directory on another file
// system is no entry at all when the walk stays on one. An entry gone since
// the listing is passed over; one that cannot be examined ends the search with
// the reason, since a time taken from the others could be any.
int PosixDisk::Advance(Search& search, TSearchRec& rec) {
  const Listing& listing = *search.listing;
  while (search.next < listing.size()) {
    const Entry& entry = listing[search.next++];
    const std::uint32_t hidden = (entry.name[0] == '.' ? faHidden : 0) | entry.windowsAttributes;
    if ((hidden & ~search.attrs) != 0) continue;
    bool isDir = entry.type == DT_DIR;
    TMoment time;
    if (search.times == EntryTimes::Read || entry.type == DT_UNKNOWN || (isDir && stayOnFileSystem_)) {
      Level* level = Locate(search.path);
      struct stat st;
      if (level == nullptr) return lastError_;
      if (fstatat(level->fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) continue;
        return Fail(errno);
      }
      isDir = S_ISDIR(st.st_mode);
      // A mount point shows the mounted file system's device: it is left out.
      if (isDir && stayOnFileSystem_ && st.st_dev != levels_[0].dev) continue;
      if (search.times == EntryTimes::Read) time = MomentOfFileTime(st.st_mtim);
    }
    if (isDir && (search.attrs & faDirectory) == 0) continue;
    rec.Name = entry.name;
    rec.Attr = (isDir ? faDirectory : faArchive) | hidden;
    rec.Time = time;
    return 0;
  }
  return kNoEntries;
}

THandle PosixDisk::OpenDirectory(const std::string& dir) {
  Handle handle{dir, -1, true};
  if (Locate(dir) == nullptr) {
    const bool isRoot = levels_.empty() || levels_[0].path == dir;
    if (!isRoot || lastError_ != ENOTDIR) return -1;
    // A named plain file is still opened, like a directory, through a
    // descriptor that neither reads nor blocks; a device, FIFO or socket is
    // never touched.
    handle.pathFd = open(dir.c_str(), O_PATH | O_CLOEXEC);
    struct stat st;
    if (handle.pathFd < 0 || fstat(handle.pathFd, &st) != 0) {
      Fail(errno);
      if (handle.pathFd >= 0) close(handle.pathFd);
      return -1;
    }
    if (!S_ISREG(st.st_mode)) {
      close(handle.pathFd);
      Fail(static_cast<int>(kNotDirectoryOrFile));
      return -1;
    }
  }
  std::size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].inUse) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  handles_[slot] = std::move(handle);
  return static_cast<THandle>(slot + 1);
}

const PosixDisk::Handle* PosixDisk::OpenHandle(THandle handle) const {
  if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size() || !handles_[handle - 1].inUse) {
    return nullptr;
  }
  return &handles_[handle - 1];
}

std::uint32_t PosixDisk::NoDateError() const { return EINVAL; }

TMoment PosixDisk::GetLastWriteTime(THandle handle) {
  const Handle* open = OpenHandle(handle);
  if (open == nullptr) return TMoment{};
  int fd = open->pathFd;
  if (fd < 0) {
    const Level* level = Locate(open->path);
    if (level == nullptr) return TMoment{};
    fd = level->fd;
  }
  struct stat st;
  return fstat(fd, &st) == 0 ? MomentOfFileTime(st.st_mtim) : TMoment{};
}

int PosixDisk::SetLastWriteTime(THandle handle, const TMoment& moment) {
  const Handle* found = OpenHandle(handle);
  if (found == nullptr) return Fail(EBADF);
  const Handle& open = *found;
  // No date fails before anything is touched.
  if (!moment.HasDate()) return Fail(EINVAL);
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<std::time_t>(moment.Whole), 0}};
  if (open.pathFd >= 0) {
    const std::string viaProc = "/proc/self/fd/" + std::to_string(open.pathFd);
    if (utimensat(AT_FDCWD, viaProc.c_str(), times, 0) == 0) return 0;
    if (errno != ENOENT) return Fail(errno);
    return utimensat(AT_FDCWD, open.path.c_str(), times, 0) == 0 ? 0 : Fail(errno);
  }
  Level* level = Locate(open.path);
  if (level == nullptr) return lastError_;
  return futimens(level->fd, times) == 0 ? 0 : Fail(errno);
}

void PosixDisk::CloseHandle(THandle handle) {
  if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size()) return;
  Handle& open = handles_[handle - 1];
  if (open.pathFd >= 0) close(open.pathFd);
  open = Handle{};
}

}  // namespace velmaron
