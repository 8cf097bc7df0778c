#include "platform/posix/disk/directory_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "platform/posix/disk/free_descriptors.h"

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

void CloseLevel(DirectoryWindow::Level& level) {
  if (level.fd >= 0) close(level.fd);
  level.fd = -1;
}

}  // namespace

int StatOpened(int fd, struct stat& st) {
  if (fd < 0) return errno;
  if (fstat(fd, &st) == 0) return 0;
  const int error = errno;
  close(fd);
  return error;
}

DirectoryWindow::DirectoryWindow(std::size_t maxOpenLevels)
    : maxOpenLevels_(maxOpenLevels < 2 ? 2 : maxOpenLevels), window_(maxOpenLevels_) {}

DirectoryWindow::~DirectoryWindow() {
  for (Level& level : levels_) CloseLevel(level);
}

void DirectoryWindow::Hold(const std::string& path) {
  Level* named = OpenRoot(path);
  anchor_ = path;
  held_ = true;
  heldError_ = named == nullptr ? error_ : 0;
}

bool DirectoryWindow::HoldAs(const Level& named, std::size_t share) {
  fixedWindow_ = std::min(maxOpenLevels_, share - kReservedDescriptors);
  anchor_ = named.path;
  held_ = true;
  PopTo(0);
  for (Level& level : levels_) CloseLevel(level);
  levels_.clear();
  SizeWindow();
  // "." of the held descriptor is that very directory, wherever it is now:
  // a description of its own, so that no listing shares another's offset.
  const int fd = OpenDirectoryAt(named.fd, ".", false);
  if (fd < 0 || !SameDirectory(fd, named.dev, named.ino)) {
    heldError_ = fd < 0 ? errno : ENOENT;
    if (fd >= 0) close(fd);
    return false;
  }
  heldError_ = 0;
  return Push(fd, named.path, named.path) != nullptr;
}

DirectoryWindow::Level* DirectoryWindow::Fail(int error) {
  error_ = error != 0 ? error : EIO;
  return nullptr;
}

std::size_t DirectoryWindow::OpenDescriptors() const {
  std::size_t count = 0;
  for (const Level& level : levels_) count += level.fd >= 0;
  return count;
}

// The shallowest open level below the named one is closed (it is reopened
// from its child on the way back up); the deepest, which the caller is
// working from, stays.
bool DirectoryWindow::NarrowWindow() {
  std::size_t open = 0;
  for (std::size_t d = 1; d < levels_.size(); ++d) open += levels_[d].fd >= 0;
  if (open <= 1) return false;
  window_ = open - 1;
  TrimOpenLevels();
  return true;
}

DirectoryWindow::Level* DirectoryWindow::Locate(const std::string& path) {
  if (path.size() > kMaxPathLength) return Fail(ENAMETOOLONG);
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
  if (!held_) return OpenRoot(path);
  if (levels_.empty()) return Fail(heldError_ != 0 ? heldError_ : ENOENT);
  return Descend(path);
}

// A level just opened goes on top of the way, with the identity it is checked
// against when reopened.
DirectoryWindow::Level* DirectoryWindow::Push(int fd, const std::string& path, std::string name) {
  struct stat st;
  if (const int error = StatOpened(fd, st); error != 0) return Fail(error);
  levels_.push_back(Level{path, std::move(name), fd, st.st_dev, st.st_ino, nullptr});
  return &levels_.back();
}

// Sized once a walk begins, from what its caller has left free.
void DirectoryWindow::SizeWindow() {
  const std::size_t free = fixedWindow_ != 0 ? fixedWindow_ + kReservedDescriptors : FreeDescriptors();
  window_ = free > kReservedDescriptors + 1 ? std::min(maxOpenLevels_, free - kReservedDescriptors) : 1;
}

DirectoryWindow::Level* DirectoryWindow::OpenRoot(const std::string& path) {
  PopTo(0);
  if (!levels_.empty()) CloseLevel(levels_[0]);
  levels_.clear();
  SizeWindow();
  // The named directory itself may be a link to a directory.
  return Push(OpenDirectoryAt(AT_FDCWD, path.c_str(), true), path, path);
}

DirectoryWindow::Level* DirectoryWindow::PushChild(std::size_t parent, const std::string& path) {
  if (!EnsureOpen(parent)) return nullptr;
  std::string name = path.substr(levels_[parent].path.size() + 1);
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[parent].fd, name.c_str(), false); });
  Level* level = Push(fd, path, std::move(name));
  if (level != nullptr) TrimOpenLevels();
  return level;
}

// A worker's directory may lie several levels below the one it worked in
// last: it is reached from their nearest common level (or the named
// directory), one level at a time and never through a link, exactly as the
// walk itself goes down.
DirectoryWindow::Level* DirectoryWindow::Descend(const std::string& path) {
  const std::string below = anchor_ + "/";
  if (path.compare(0, below.size(), below) != 0) return Fail(ENOENT);
  std::size_t depth = levels_.size() - 1;
  for (; depth > 0; --depth) {
    const std::string& base = levels_[depth].path;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/')
      break;
  }
  PopTo(depth);
  std::size_t start = depth == 0 ? below.size() : levels_[depth].path.size() + 1;
  if (shared_) JumpAlongHeld(path, start);
  if (levels_.back().path == path) return EnsureOpen(levels_.size() - 1) ? &levels_.back() : nullptr;
  start = levels_.back().path.size() + 1;
  for (;;) {
    const std::size_t end = path.find('/', start);
    Level* level = PushChild(levels_.size() - 1, path.substr(0, end));
    if (level == nullptr || end == std::string::npos) return level;
    start = end + 1;
  }
}

// Goes down the levels of path from `start` on as far as the walk holds each
// of them, noting only their identity and listing: whichever is used next is
// taken up from the walk's hold by EnsureOpen, without a request to the file
// system.
void DirectoryWindow::JumpAlongHeld(const std::string& path, std::size_t start) {
  for (;;) {
    const std::size_t end = path.find('/', start);
    std::string level = path.substr(0, end);
    const auto held = shared_->Find(level);
    if (!held) return;
    std::string name = level.substr(levels_.back().path.size() + 1);
    levels_.push_back(Level{std::move(level), std::move(name), -1, held->dev, held->ino, held->listing});
    if (end == std::string::npos) return;
    start = end + 1;
  }
}

// Leaves `depth` on top, reopening each ancestor on the way up from its child
// while the child is still open.
void DirectoryWindow::PopTo(std::size_t depth) {
  while (levels_.size() > depth + 1) {
    const std::size_t below = levels_.size() - 2;
    if (levels_[below].fd < 0 && !HeldStill(levels_[below])) ReopenFromChild(below);
    CloseLevel(levels_.back());
    levels_.pop_back();
  }
}

// The walk's own descriptor for the level, when it holds one still.
std::shared_ptr<const HeldDirectories::Held> DirectoryWindow::HeldStill(const Level& level) const {
  if (!shared_) return nullptr;
  auto held = shared_->Find(level.path);
  return held && held->dev == level.dev && held->ino == level.ino ? held : nullptr;
}

bool DirectoryWindow::EnsureOpen(std::size_t depth) {
  if (levels_[depth].fd >= 0) return true;
  // Taken up again from the walk's hold, without a request to the file system.
  if (const auto held = HeldStill(levels_[depth])) {
    const int fd = WithDescriptor([&] { return fcntl(held->fd, F_DUPFD_CLOEXEC, 0); });
    if (fd >= 0) {
      levels_[depth].fd = fd;
      TrimOpenLevels();
      return true;
    }
  }
  if (depth + 1 < levels_.size() && ReopenFromChild(depth)) return true;
  return ReopenFromAncestor(depth);
}

// The level at `depth` open again as `name` inside the open level at `from`,
// provided it is still the directory we entered: a tree moved meanwhile is
// caught by the identity check. 0, else the reason (ENOENT for another
// directory). `from` is looked up at each try, since a narrower window may
// have closed levels in between.
int DirectoryWindow::Reopen(std::size_t depth, std::size_t from, const char* name) {
  Level& level = levels_[depth];
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[from].fd, name, false); });
  if (fd < 0) return errno;
  if (!SameDirectory(fd, level.dev, level.ino)) {
    close(fd);
    return ENOENT;
  }
  level.fd = fd;
  // Only the window is held, never the whole way.
  TrimOpenLevels();
  return 0;
}

// ".." of an open child is its parent.
bool DirectoryWindow::ReopenFromChild(std::size_t depth) {
  return levels_[depth + 1].fd >= 0 && Reopen(depth, depth + 1, "..") == 0;
}

bool DirectoryWindow::ReopenFromAncestor(std::size_t depth) {
  std::size_t open = depth;
  while (open > 0 && levels_[open].fd < 0) --open;
  if (levels_[open].fd < 0) {
    Fail(ENOENT);
    return false;
  }
  for (std::size_t d = open + 1; d <= depth; ++d) {
    if (const int error = Reopen(d, d - 1, levels_[d].name.c_str()); error != 0) {
      Fail(error);
      return false;
    }
  }
  return true;
}

// Keeps the named directory and the deepest levels open; the levels between
// are reopened from their child on the way back up.
void DirectoryWindow::TrimOpenLevels() {
  std::size_t open = 0;
  for (std::size_t d = levels_.size(); d-- > 1;) {
    if (levels_[d].fd < 0) continue;
    if (++open > window_) CloseLevel(levels_[d]);
  }
}

}  // namespace velmaron
