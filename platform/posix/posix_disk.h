// The POSIX file system behind the engine's seam. Directories are reached
// relative to their parent's descriptor without following links, each is
// listed once in the order of the search, and only a bounded window of
// descriptors stays open however deep the tree: no wider than the descriptors
// left free at the start, narrowed further whenever the system runs out.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk_interface.h"
#include "platform/posix/windows_attributes.h"

namespace velmaron {

class PosixDisk : public DiskInterface {
 public:
  // maxOpenLevels: how many directory descriptors below the named one stay open
  // at most.
  explicit PosixDisk(std::size_t maxOpenLevels = 16);
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  int FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes times, TSearchRec& rec) override;
  int FindNext(TSearchRec& rec) override;
  void FindClose(TSearchRec& rec) override;
  std::string ChildPath(const std::string& dir, const std::string& name) const override;
  THandle OpenDirectory(const std::string& dir) override;
  int SetLastWriteTime(THandle handle, const TMoment& moment) override;
  TMoment GetLastWriteTime(THandle handle) override;
  std::uint32_t NoDateError() const override;
  std::uint32_t LastError() const override;
  std::string ErrorText(std::uint32_t code) const override;
  void CloseHandle(THandle handle) override;
  void StayOnFileSystem() override { stayOnFileSystem_ = true; }
  // Reaches a directory below root one level at a time from root, as the walk
  // would; the window is the worker's share of the descriptors free now.
  std::unique_ptr<DiskInterface> WorkerDisk(const std::string& root, std::size_t workers) const override;

  // Descriptors this object holds right now (for tests of the bound).
  std::size_t OpenDescriptors() const;

 private:
  struct Entry {
    std::string name;
    unsigned char type;  // a d_type value; DT_UNKNOWN asks for an lstat
    std::uint8_t windowsAttributes;  // faHidden, faSysFile where the file system keeps them
  };
  using Listing = std::vector<Entry>;
  struct Level {
    std::string path;  // as the engine names it
    std::string name;  // the last component, to reopen it from its parent
    int fd = -1;       // -1 while closed to keep descriptors bounded
    dev_t dev = 0;
    ino_t ino = 0;
    std::shared_ptr<const Listing> listing;
  };
  struct Search {
    std::string path;
    std::shared_ptr<const Listing> listing;
    std::size_t next = 0;
    std::uint32_t attrs = 0;
    EntryTimes times = EntryTimes::Skip;
  };
  struct Handle {
    std::string path;
    int pathFd = -1;  // for a named path that is no directory
    bool inUse = false;
  };

  Level* Locate(const std::string& path);
  Level* OpenRoot(const std::string& path);
  Level* Descend(const std::string& path);
  Level* PushChild(std::size_t parent, const std::string& path);
  bool EnsureOpen(std::size_t depth);
  bool ReopenFromChild(std::size_t depth);
  bool ReopenFromAncestor(std::size_t depth);
  void PopTo(std::size_t depth);
  void TrimOpenLevels();
  void CloseLevel(Level& level);
  bool ReadListing(Level& level);
  int Advance(Search& search, TSearchRec& rec);
  template <typename Open>
  int WithDescriptor(Open open);
  bool NarrowWindow();
  int Fail(int error);
  const Handle* OpenHandle(THandle handle) const;

  // Descriptors a walk needs besides its window: the named directory, the copy
  // a listing is read through, a level opened before the window is trimmed, and
  // an entry opened for its attributes on FAT.
  static constexpr std::size_t kReservedDescriptors = 4;

  std::size_t maxOpenLevels_;
  std::size_t window_;  // the levels below the named one kept open in this walk
  std::vector<Level> levels_;
  std::vector<std::unique_ptr<Search>> searches_;
  std::vector<Handle> handles_;
  WindowsAttributes windowsAttributes_;
  int lastError_ = 0;
  bool stayOnFileSystem_ = false;
  std::string anchor_;           // a worker's named directory, which every path lies below
  std::size_t fixedWindow_ = 0;  // a worker's share of descriptors; 0: sized at each walk
};

}  // namespace velmaron
