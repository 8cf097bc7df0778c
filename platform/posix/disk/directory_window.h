// The directories on the way down from a named one, each reached relative to
// its parent's descriptor without following links, with only a bounded window
// of their descriptors open however deep the tree: no wider than the
// descriptors left free at the start, narrowed further whenever the system
// runs out. A level closed to keep the bound is reopened from its child on the
// way back up, or from its nearest open ancestor, and checked to be the
// directory that was entered. A path is matched against the deepest level's
// path once, wherever it lies; nothing is kept per level but its own name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix/disk/held_directories.h"

namespace velmaron {

// The identity of a descriptor just opened (IdentityOf: device, inode number
// and type): 0, or the reason the open or the question failed, with the
// descriptor closed again.
int StatOpened(int fd, struct stat& st);

class DirectoryWindow {
 public:
  // A level keeps its own name and where its path ends in the path of the
  // deepest level, never a path of its own: a chain of n levels costs memory
  // in proportion to n, not to n squared.
  struct Level {
    std::string name;     // the last component (the whole path for the named one)
    std::size_t end = 0;  // its path is the deepest level's path up to here
    int fd = -1;          // -1 while closed to keep descriptors bounded
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<const Listing> listing;  // read once, while the level stays on the way
    // Nothing has been read through fd, and no other descriptor shares its
    // offset: its listing can be read from the start without a rewind.
    bool unread = false;
  };

  // Descriptors a walk needs besides its window: the named directory, the copy
  // a listing is read through, a level opened before the window is trimmed, and
  // an entry opened for its attributes on FAT.
  static constexpr std::size_t kReservedDescriptors = 4;

  // maxOpenLevels: how many directory descriptors below the named one stay
  // open at most.
  explicit DirectoryWindow(std::size_t maxOpenLevels);
  ~DirectoryWindow();
  DirectoryWindow(const DirectoryWindow&) = delete;
  DirectoryWindow& operator=(const DirectoryWindow&) = delete;

  // Opens the named directory of a walk once, links followed: from then on it
  // and every path below it are reached through this descriptor, never by
  // the name again, and nothing else is reached at all. A directory that
  // cannot be opened now stays unopenable, with the reason.
  void Hold(const std::string& path);
  // A worker's window: the directory another window holds, reached through
  // its descriptor (so a directory renamed into its place meanwhile is never
  // entered); share descriptors are the worker's part of those free. False
  // when it cannot be opened again as the same directory.
  bool HoldAs(const Level& named, std::size_t share);
  // Directories held for all the workers of a walk, which this window starts
  // from where it can, rather than from the named directory.
  void ShareHeld(std::shared_ptr<HeldDirectories> held) { shared_ = std::move(held); }

  // The open level of `path`: one already on the way, or one below the
  // deepest of those that lies on path, reached a level at a time from its
  // parent's descriptor; else a new named directory. Null with Error() set
  // when it cannot be opened.
  Level* Locate(const std::string& path);
  // The level at `depth` on the way, open, provided it is still the directory
  // dev and ino (a search goes back to its own directory this way, without a
  // path). Null with Error() set when it is not there or cannot be opened.
  Level* LocateLevel(std::size_t depth, dev_t dev, ino_t ino);
  // Gives the level at depth, open, a descriptor whose listing can be read
  // from the start: its own, when the one it has is a copy of another's or
  // has been read through. False with Error() set when it cannot be opened
  // again as the same directory.
  bool Unread(std::size_t depth);
  // The depth of a level returned by Locate or LocateLevel.
  std::size_t DepthOf(const Level& level) const { return static_cast<std::size_t>(&level - levels_.data()); }
  // The level at depth as its parent knows it, the key of the walk's hold.
  HeldKey KeyOf(std::size_t depth) const;
  // The path of the deepest level, as the engine names it.
  const std::string& Path() const { return path_; }
  // The named directory of the walk, null before the first Locate (or when
  // the held one could not be opened).
  const Level* Named() const { return levels_.empty() ? nullptr : &levels_[0]; }
  int Error() const { return error_; }
  std::size_t MaxOpenLevels() const { return maxOpenLevels_; }
  // Descriptors held right now (for tests of the bound).
  std::size_t OpenDescriptors() const;

  // Running out of descriptors makes no directory unopenable: the window
  // narrows and `open` is tried again, until only the levels that are needed
  // are left; then the failure is the caller's, in errno.
  template <typename Open>
  int WithDescriptor(Open open) {
    for (;;) {
      const int fd = open();
      if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) return fd;
      const int error = errno;
      if (!NarrowWindow()) {
        errno = error;
        return fd;
      }
    }
  }

 private:
  Level* OpenRoot(const std::string& path);
  void SizeWindow();
  std::size_t DeepestOnPath(const std::string& path) const;
  void JumpAlongHeld(const std::string& path);
  // Where a child's name begins in a path below the deepest level: after one
  // "/", or at once where that level's path ends in one (a named "a/").
  std::size_t ChildStart() const { return path_.size() + (!path_.empty() && path_.back() == '/' ? 0 : 1); }
  Level* PushChild(std::string name);
  bool EnsureOpen(std::size_t depth);
  std::shared_ptr<const HeldDirectories::Held> HeldStill(std::size_t depth) const;
  int Reopen(std::size_t depth, std::size_t from, const char* name);
  bool ReopenFromChild(std::size_t depth);
  bool ReopenFromAncestor(std::size_t depth);
  void PopTo(std::size_t depth);
  void OpenAt(std::size_t depth, int fd, bool unread);
  void CloseAt(std::size_t depth);
  void CloseAll();
  void TrimOpenLevels();
  bool NarrowWindow();
  Level* Push(int fd, std::string name);
  Level* PushOpened(int fd, std::string name, dev_t dev, ino_t ino, bool unread);
  Level* Fail(int error);

  std::size_t maxOpenLevels_;
  std::size_t window_;  // the levels below the named one kept open in this walk
  std::vector<Level> levels_;
  std::string path_;            // the path of the deepest level
  std::size_t openBelow_ = 0;   // open levels below the named one
  std::size_t lowestOpen_ = 1;  // no level below the named one and above this is open
  int error_ = 0;
  bool held_ = false;            // whether the named directory was opened once and for all
  int heldError_ = 0;            // why it could not be, when it could not
  std::size_t fixedWindow_ = 0;  // a worker's share of descriptors; 0: sized at each walk
  std::shared_ptr<HeldDirectories> shared_;
};

}  // namespace velmaron
