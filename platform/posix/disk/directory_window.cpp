#include "platform/posix/disk/directory_window.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/free_descriptors.h"

namespace velmaron {
namespace {

// Never blocks (a FIFO named by mistake), never follows a link swapped in
// below the named directory, and leaves the access time alone when allowed.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

int OpenDirectoryAt(int dirFd, const char* name, bool followLinks) {
  const int flags = kDirectoryFlags | (followLinks ? 0 : O_NOFOLLOW);
  int fd = openat(dirFd, name, flags | O_NOATIME);
  // O_NOATIME is only granted to the owner; others read without it.
  if (fd < 0 && errno == EPERM) fd = openat(dirFd, name, flags);
  return fd;
}

bool SameDirectory(int fd, dev_t dev, ino_t ino) {
  struct stat st;
  return IdentityOf(fd, st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

// How long a prefix two paths share: compared a block at a time, since the
// path of a level thousands deep is tens of kilobytes long and is compared
// on every call.
std::size_t CommonLength(const std::string& a, const std::string& b) {
  constexpr std::size_t kBlock = 256;
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t common = 0;
  while (common + kBlock <= most && std::memcmp(a.data() + common, b.data() + common, kBlock) == 0) {
    common += kBlock;
  }
  while (common < most && a[common] == b[common]) ++common;
  return common;
}

}  // namespace

int StatOpened(int fd, struct stat& st) {
  if (fd < 0) return errno;
  const int error = IdentityOf(fd, st);
  if (error != 0) close(fd);
  return error;
}

DirectoryWindow::DirectoryWindow(std::size_t maxOpenLevels)
    : maxOpenLevels_(maxOpenLevels < 2 ? 2 : maxOpenLevels), window_(maxOpenLevels_) {}

DirectoryWindow::~DirectoryWindow() { CloseAll(); }

void DirectoryWindow::Hold(const std::string& path) {
  Level* named = OpenRoot(path);
  held_ = true;
  heldError_ = named == nullptr ? error_ : 0;
}

bool DirectoryWindow::HoldAs(const Level& named, std::size_t share) {
  fixedWindow_ = std::min(maxOpenLevels_, share - kReservedDescriptors);
  held_ = true;
  CloseAll();
  SizeWindow();
  // A copy of the held descriptor is that very directory, wherever it is now,
  // and costs a share no request. It shares the listing's offset with every
  // other copy, so a listing is never read through it (see Unread).
  const int fd = WithDescriptor([&] { return fcntl(named.fd, F_DUPFD_CLOEXEC, 0); });
  heldError_ = fd < 0 ? errno : 0;
  if (fd < 0) return false;
  PushOpened(fd, named.name, named.dev, named.ino, false);
  return true;
}

DirectoryWindow::Level* DirectoryWindow::Fail(int error) {
  error_ = error != 0 ? error : EIO;
  return nullptr;
}

std::size_t DirectoryWindow::OpenDescriptors() const {
  return openBelow_ + (!levels_.empty() && levels_[0].fd >= 0 ? 1 : 0);
}

void DirectoryWindow::OpenAt(std::size_t depth, int fd, bool unread) {
  levels_[depth].fd = fd;
  levels_[depth].unread = unread;
  if (depth == 0) return;
  ++openBelow_;
  lowestOpen_ = std::min(lowestOpen_, depth);
}

void DirectoryWindow::CloseAt(std::size_t depth) {
  Level& level = levels_[depth];
  if (level.fd < 0) return;
  close(level.fd);
  level.fd = -1;
  if (depth > 0) --openBelow_;
}

void DirectoryWindow::CloseAll() {
  for (std::size_t d = 0; d < levels_.size(); ++d) CloseAt(d);
  levels_.clear();
  path_.clear();
  lowestOpen_ = 1;
}

// The shallowest open level below the named one is closed (it is reopened
// from its child on the way back up); the deepest, which the caller is
// working from, stays.
bool DirectoryWindow::NarrowWindow() {
  if (openBelow_ <= 1) return false;
  window_ = openBelow_ - 1;
  TrimOpenLevels();
  return true;
}

// The deepest level on the way whose path path begins with (itself, or a
// directory above it); levels_.size() when none is. One comparison of the two
// paths, wherever they part.
std::size_t DirectoryWindow::DeepestOnPath(const std::string& path) const {
  const std::size_t common = CommonLength(path, path_);
  // Levels end further down the path the deeper they lie.
  auto above = std::upper_bound(levels_.begin(), levels_.end(), common,
                                [](std::size_t at, const Level& level) { return at < level.end; });
  while (above != levels_.begin()) {
    --above;
    if (above->end == path.size() || (above->end < path.size() && path[above->end] == '/') ||
        (above->end > 0 && above->end < path.size() && path[above->end - 1] == '/')) {
      return static_cast<std::size_t>(above - levels_.begin());
    }
  }
  return levels_.size();
}

DirectoryWindow::Level* DirectoryWindow::Locate(const std::string& path) {
  if (levels_.empty()) {
    if (held_) return Fail(heldError_ != 0 ? heldError_ : ENOENT);
    return OpenRoot(path);
  }
  const std::size_t depth = DeepestOnPath(path);
  if (depth == levels_.size()) return held_ ? Fail(ENOENT) : OpenRoot(path);
  PopTo(depth);
  if (path.size() == path_.size()) return EnsureOpen(depth) ? &levels_[depth] : nullptr;
  // A worker's directory may lie several levels below the one it worked in
  // last: it goes on from the walk's hold where it can, and otherwise goes
  // down a level at a time, never through a link, as the walk itself does.
  if (shared_) JumpAlongHeld(path);
  if (path.size() == path_.size()) return EnsureOpen(levels_.size() - 1) ? &levels_.back() : nullptr;
  for (;;) {
    const std::size_t start = ChildStart();
    const std::size_t end = std::min(path.find('/', start), path.size());
    Level* level = PushChild(path.substr(start, end - start));
    if (level == nullptr || end == path.size()) return level;
  }
}

DirectoryWindow::Level* DirectoryWindow::LocateLevel(std::size_t depth, dev_t dev, ino_t ino) {
  if (depth >= levels_.size() || levels_[depth].dev != dev || levels_[depth].ino != ino) return Fail(ENOENT);
  PopTo(depth);
  return EnsureOpen(depth) ? &levels_[depth] : nullptr;
}

// A level just opened goes on top of the way, with the identity it is checked
// against when reopened.
DirectoryWindow::Level* DirectoryWindow::Push(int fd, std::string name) {
  struct stat st;
  if (const int error = StatOpened(fd, st); error != 0) return Fail(error);
  return PushOpened(fd, std::move(name), st.st_dev, st.st_ino, true);
}

DirectoryWindow::Level* DirectoryWindow::PushOpened(int fd, std::string name, dev_t dev, ino_t ino,
                                                    bool unread) {
  if (!levels_.empty() && path_.back() != '/') path_ += '/';
  path_ += name;
  levels_.push_back(Level{std::move(name), path_.size(), -1, dev, ino, nullptr});
  OpenAt(levels_.size() - 1, fd, unread);
  return &levels_.back();
}

// Sized once a walk begins, from what its caller has left free.
void DirectoryWindow::SizeWindow() {
  const std::size_t free = fixedWindow_ != 0 ? fixedWindow_ + kReservedDescriptors : FreeDescriptors();
  window_ = free > kReservedDescriptors + 1 ? std::min(maxOpenLevels_, free - kReservedDescriptors) : 1;
}

DirectoryWindow::Level* DirectoryWindow::OpenRoot(const std::string& path) {
  CloseAll();
  SizeWindow();
  // The named directory itself may be a link to a directory.
  return Push(OpenDirectoryAt(AT_FDCWD, path.c_str(), true), path);
}

DirectoryWindow::Level* DirectoryWindow::PushChild(std::string name) {
  const std::size_t parent = levels_.size() - 1;
  if (!EnsureOpen(parent)) return nullptr;
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[parent].fd, name.c_str(), false); });
  Level* level = Push(fd, std::move(name));
  if (level != nullptr) TrimOpenLevels();
  return level != nullptr ? &levels_.back() : nullptr;
}

// Goes down the levels of path below the deepest one on the way as far as
// the walk holds each of them, noting only their identity and listing:
// whichever is used next is taken up from the walk's hold by EnsureOpen,
// without a request to the file system.
void DirectoryWindow::JumpAlongHeld(const std::string& path) {
  while (path_.size() < path.size()) {
    const std::size_t start = ChildStart();
    const std::size_t end = std::min(path.find('/', start), path.size());
    const Level& parent = levels_.back();
    const auto held = shared_->Find(HeldKey{parent.dev, parent.ino, path.substr(start, end - start)});
    if (!held) return;
    path_.resize(start, '/');
    path_.append(path, start, end - start);
    levels_.push_back(Level{path.substr(start, end - start), end, -1, held->dev, held->ino, held->listing});
  }
}

// Leaves `depth` on top. The walk of one thread goes back up the way it came
// and needs each ancestor next: it is reopened from its child while the child
// is still open. A worker's next directory may lie anywhere: a level it
// passes is reopened only when it is used (from the walk's hold, or its
// nearest open ancestor), a request to a share saved for every one it never
// uses again; but the level it goes up to is used at once, and is reopened
// from its child unless the walk holds it: from its nearest open ancestor,
// a chain would cost a request a level for every level.
void DirectoryWindow::PopTo(std::size_t depth) {
  while (levels_.size() > depth + 1) {
    const std::size_t below = levels_.size() - 2;
    const bool usedNext = !shared_ || (below == depth && !HeldStill(below));
    if (levels_[below].fd < 0 && usedNext) ReopenFromChild(below);
    CloseAt(levels_.size() - 1);
    levels_.pop_back();
  }
  path_.resize(levels_[depth].end);
  lowestOpen_ = std::max<std::size_t>(1, std::min(lowestOpen_, levels_.size()));
}

HeldKey DirectoryWindow::KeyOf(std::size_t depth) const {
  if (depth == 0) return HeldKey{0, 0, levels_[0].name};
  return HeldKey{levels_[depth - 1].dev, levels_[depth - 1].ino, levels_[depth].name};
}

// The walk's own descriptor for the level, when it holds one still.
std::shared_ptr<const HeldDirectories::Held> DirectoryWindow::HeldStill(std::size_t depth) const {
  if (!shared_) return nullptr;
  const Level& level = levels_[depth];
  auto held = shared_->Find(KeyOf(depth));
  return held && held->dev == level.dev && held->ino == level.ino ? held : nullptr;
}

bool DirectoryWindow::EnsureOpen(std::size_t depth) {
  if (levels_[depth].fd >= 0) return true;
  // Taken up again from the walk's hold, without a request to the file system.
  if (const auto held = HeldStill(depth)) {
    const int fd = WithDescriptor([&] { return fcntl(held->fd, F_DUPFD_CLOEXEC, 0); });
    if (fd >= 0) {
      OpenAt(depth, fd, false);
      TrimOpenLevels();
      return true;
    }
  }
  if (depth + 1 < levels_.size() && ReopenFromChild(depth)) {
    TrimOpenLevels();
    return true;
  }
  return ReopenFromAncestor(depth);
}

// The level at `depth` open again as `name` inside the open level at `from`,
// provided it is still the directory we entered: a tree moved meanwhile is
// caught by the identity check. 0, else the reason (ENOENT for another
// directory). `from` is looked up at each try, since a narrower window may
// have closed levels in between. The window is the caller's to trim: on the
// way back up the child goes next, and a window of one level would otherwise
// close the parent just reopened, leaving it to be reached from the top.
int DirectoryWindow::Reopen(std::size_t depth, std::size_t from, const char* name) {
  Level& level = levels_[depth];
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[from].fd, name, false); });
  if (fd < 0) return errno;
  if (!SameDirectory(fd, level.dev, level.ino)) {
    close(fd);
    return ENOENT;
  }
  OpenAt(depth, fd, true);
  return 0;
}

// A listing read through a copy of another descriptor would start wherever
// the last reader of any copy left off, and a rewind is no cure: a share's
// client need not honour one (smbnetfs answers it with an empty listing). So
// a level read before, or held through a copy, opens "." of its own.
bool DirectoryWindow::Unread(std::size_t depth) {
  Level& level = levels_[depth];
  if (level.unread) return true;
  const int fd = WithDescriptor([&] { return OpenDirectoryAt(levels_[depth].fd, ".", false); });
  if (fd < 0) {
    Fail(errno);
    return false;
  }
  if (!SameDirectory(fd, level.dev, level.ino)) {
    close(fd);
    Fail(ENOENT);
    return false;
  }
  close(level.fd);
  level.fd = fd;
  level.unread = true;
  return true;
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
    // Only the window is held, never the whole way.
    TrimOpenLevels();
  }
  return true;
}

// Keeps the named directory and the deepest levels open, closing the
// shallowest of the others first: they are reopened from their child on the
// way back up. No level is looked at twice, however deep the way.
void DirectoryWindow::TrimOpenLevels() {
  while (openBelow_ > window_) {
    while (levels_[lowestOpen_].fd < 0) ++lowestOpen_;
    CloseAt(lowestOpen_);
  }
}

}  // namespace velmaron
