// The POSIX listing: directories reached through a window of descriptors
// (directory_window.h) that stays bounded however deep the tree, each listed
// once in the order of the search, its entries examined (lstat) where the
// search needs their type or time, by the stat pool's threads together on a
// parallel walk, and their hidden bits read. The disk (disk.h) opens and sets
// through the levels this room locates.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk_interface.h"
#include "platform/posix/disk/directory_window.h"
#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/entry_stat_pool.h"
#include "platform/posix/disk/held_directories.h"
#include "platform/posix/disk/windows_attributes.h"

namespace velmaron {

class DirectoryLister {
 public:
  using Level = DirectoryWindow::Level;

  // maxOpenLevels: how many directory descriptors below the named one stay
  // open at most; fuse: the FUSE mounts the disk knows of.
  DirectoryLister(std::size_t maxOpenLevels, FuseDevices& fuse) : window_(maxOpenLevels), fuse_(fuse) {}
  DirectoryLister(const DirectoryLister&) = delete;
  DirectoryLister& operator=(const DirectoryLister&) = delete;

  // The open level of path, or null and error, the reason it cannot be
  // reached (DirectoryWindow::Locate).
  Level* Locate(const std::string& path, int& error);
  // 0 and the search of the level just located as path, else the error that
  // kept its entries from being read.
  int List(Level& level, const std::string& path, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing);

  // The named directory, opened once (DirectoryWindow::Hold).
  void HoldNamed(const std::string& path) { window_.Hold(path); }
  const Level* Named() const { return window_.Named(); }
  // The level as its parent knows it, the key of the walk's hold.
  HeldKey KeyOf(const Level& level) const { return window_.KeyOf(window_.DepthOf(level)); }
  // The walk is done with the directory at key: a worker lets go of it.
  void LetGo(const HeldKey& key) {
    if (held_) held_->Forget(key);
  }
  // From now on a subdirectory on another file system than the named
  // directory's is no entry.
  void StayOnFileSystem() { stayOnFileSystem_ = true; }
  // Starts this lister of a new worker from the directory `named` holds,
  // with `share` descriptors of its own, and with what the workers of one
  // walk share (the stat pool, the directories held): false when that
  // cannot be.
  bool StartAsWorkerOf(DirectoryLister& named, std::size_t share, std::size_t workers, std::size_t forHeld);
  std::size_t MaxOpenLevels() const { return window_.MaxOpenLevels(); }
  // Descriptors held right now (for tests of the bound).
  std::size_t OpenDescriptors() const { return window_.OpenDescriptors(); }

 private:
  class Search;
  struct Shares {
    std::shared_ptr<EntryStatPool> statPool;
    std::shared_ptr<HeldDirectories> held;
  };
  int ReadListing(Level& level, const std::string& path);
  Shares SharesFor(std::size_t workers, std::size_t forHeld);
  void HandOverNamedListing(HeldDirectories& held);

  DirectoryWindow window_;
  FuseDevices& fuse_;
  // Entries come from the kernel a buffer at a time; a share answers each
  // buffer with one request.
  static constexpr std::size_t kListingBufferBytes = 32768;
  std::vector<char> listingBuffer_;
  WindowsAttributes windowsAttributes_;
  bool stayOnFileSystem_ = false;

  // A worker's own hold on what its walk shares: the pool that examines a
  // directory's entries together, and the directories searched and not yet
  // set, held for all of them.
  std::shared_ptr<EntryStatPool> statPool_;
  std::shared_ptr<HeldDirectories> held_;
  // The lister the workers came from only hands the shares out, made for the
  // first of them: they end with the walk, once the last worker's lister goes.
  std::weak_ptr<EntryStatPool> handedStatPool_;
  std::weak_ptr<HeldDirectories> handedHeld_;
};

}  // namespace velmaron
