// The POSIX file system behind the engine's seam: it opens directories for
// setting and sets them. Their listings come from the listing room
// (directory_lister.h), which reaches every directory through a window of
// descriptors; a directory opened for setting goes back to its level there.
#pragma once

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/disk_interface.h"
#include "platform/posix/disk/directory_lister.h"
#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/setting_foresight.h"
#include "platform/posix/disk/time_setting.h"

namespace velmaron {

class PosixDisk : public DiskInterface {
 public:
  // As many levels as a walk may keep open: enough that a chain of directories
  // thousands deep is walked back up without reopening a level through "..",
  // and never more than the descriptors free (the window narrows to those).
  static constexpr std::size_t kOpenLevels = 4096;

  // maxOpenLevels: how many directory descriptors below the named one stay open
  // at most.
  explicit PosixDisk(std::size_t maxOpenLevels = kOpenLevels) : lister_(maxOpenLevels, fuseDevices_) {}
  PosixDisk(const PosixDisk&) = delete;
  PosixDisk& operator=(const PosixDisk&) = delete;

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  std::string ErrorText(std::uint32_t code) const override;
  bool IsResourceLimit(std::uint32_t code) const override {
    return code == EMFILE || code == ENFILE || code == ENOMEM;
  }

  // What the named tree (named_tree.h) asks of the disk of its own thread:
  // the named directory opened once, and everything below reached from it.
  void HoldNamed(const std::string& dir) { lister_.HoldNamed(dir); }
  void StayOnFileSystem() { lister_.StayOnFileSystem(); }
  bool NamedIsFileSystemRoot() const;
  std::size_t WalkThreads() const;
  // Reaches a directory below the named one a level at a time from the
  // descriptor HoldNamed holds, as the walk would; the window is the
  // worker's share of the descriptors free now.
  std::unique_ptr<PosixDisk> WorkerDisk(std::size_t workers);

  // Descriptors this object holds right now (for tests of the bound).
  std::size_t OpenDescriptors() const { return lister_.OpenDescriptors() + openPlainFiles_; }

 private:
  class OpenedLevel;
  int OpenNamedPlainFile(const std::string& path, int notFound, int& error);

  FuseDevices fuseDevices_;
  DirectoryLister lister_;
  TimeSetting timeSetting_{fuseDevices_};
  SettingForesight foresight_;      // asked by the listing only
  std::size_t openPlainFiles_ = 0;  // named plain files held open for setting
};

}  // namespace velmaron
