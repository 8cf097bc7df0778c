// The POSIX file system behind the engine's seam. Directories are reached
// through a window of descriptors (directory_window.h) that stays bounded
// however deep the tree, each is listed once in the order of the search, and
// handles are numbered slots over them.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk_interface.h"
#include "platform/posix/disk/directory_window.h"
#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/entry_stat_pool.h"
#include "platform/posix/disk/held_directories.h"
#include "platform/posix/disk/time_setting.h"
#include "platform/posix/disk/windows_attributes.h"

namespace velmaron {

class PosixDisk : public DiskInterface {
 public:
  // As many levels as a walk may keep open: enough that a chain of directories
  // thousands deep is walked back up without reopening a level through "..",
  // and never more than the descriptors free (the window narrows to those).
  static constexpr std::size_t kOpenLevels = 4096;

  // maxOpenLevels: how many directory descriptors below the named one stay open
  // at most.
  explicit PosixDisk(std::size_t maxOpenLevels = kOpenLevels);
  ~PosixDisk() override;
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  THandle OpenDirectory(const std::string& dir) override;
  int SetLastWriteTime(THandle handle, const TMoment& moment) override;
  TMoment GetLastWriteTime(THandle handle) override;
  std::uint32_t NoDateError() const override;
  std::uint32_t LastError() const override;
  std::string ErrorText(std::uint32_t code) const override;
  bool IsResourceLimit(std::uint32_t code) const override {
    return code == EMFILE || code == ENFILE || code == ENOMEM;
  }
  void CloseHandle(THandle handle) override;
  void StayOnFileSystem() override { stayOnFileSystem_ = true; }
  void OpenNamed(const std::string& dir) override { window_.Hold(dir); }
  bool NamedIsFileSystemRoot() const override;
  std::size_t WalkThreads() const override;
  // Reaches a directory below the named one a level at a time from the
  // descriptor OpenNamed holds, as the walk would; the window is the worker's
  // share of the descriptors free now. Nothing for another root.
  std::unique_ptr<DiskInterface> WorkerDisk(const std::string& root, std::size_t workers) override;

  // Descriptors this object holds right now (for tests of the bound).
  std::size_t OpenDescriptors() const;

 private:
  using Level = DirectoryWindow::Level;
  struct Search {
    std::size_t depth = 0;  // the directory's level in the window, and its identity
    ino_t ino = 0;
    std::shared_ptr<const Listing> listing;
    std::size_t next = 0;
    ListingRequest request;
    dev_t dev = 0;            // the directory's own device (and its identity)
    bool fromLookup = false;  // its entries' attributes come with their lookup (StatEntry)
    // Entries examined ahead by the pool, in listing order, and the next to use.
    std::vector<std::size_t> aheadIndex;
    std::vector<EntryStatPool::Examined> ahead;
    std::size_t aheadNext = 0;
  };
  class SearchListing;
  struct Handle {
    std::string path;
    int pathFd = -1;  // for a named path that is no directory
    bool inUse = false;
    bool located = false;  // a directory of the walk, held as key
    HeldKey key;
  };

  Level* Locate(const std::string& path);
  Level* LocateSearched(const Search& search);
  int OpenNamedPlainFile(const std::string& path);
  bool ReadListing(Level& level, const std::string& path);
  int Advance(Search& search, TSearchRec& rec);
  bool NeedsExamining(const Search& search, const ListedEntry& entry) const;
  int Examine(Search& search, std::size_t index, struct stat& st, int& entryError);
  int ExamineAhead(Search& search, std::size_t from);
  int Fail(int error);
  const Handle* OpenHandle(THandle handle) const;

  DirectoryWindow window_;
  std::vector<Handle> handles_;
  // Entries come from the kernel a buffer at a time; a share answers each
  // buffer with one request.
  static constexpr std::size_t kListingBufferBytes = 32768;
  std::vector<char> listingBuffer_;
  WindowsAttributes windowsAttributes_;
  FuseDevices fuseDevices_;
  TimeSetting timeSetting_{fuseDevices_};
  int lastError_ = 0;
  bool stayOnFileSystem_ = false;
  // What the worker disks of one walk share: the pool that examines a
  // directory's entries together, and the directories searched and not yet
  // set, held for all of them.
  struct WorkerShares {
    std::shared_ptr<EntryStatPool> statPool;
    std::shared_ptr<HeldDirectories> held;
  };
  WorkerShares SharesFor(std::size_t workers, std::size_t forHeld);
  void HandOverNamedListing(HeldDirectories& held);

  // A worker disk's own hold on what its walk shares.
  std::shared_ptr<EntryStatPool> statPool_;
  std::shared_ptr<HeldDirectories> held_;
  // The disk the workers came from only hands the shares out, made for the
  // first of them: they end with the walk, once the last worker disk goes.
  std::weak_ptr<EntryStatPool> handedStatPool_;
  std::weak_ptr<HeldDirectories> handedHeld_;
};

}  // namespace velmaron
