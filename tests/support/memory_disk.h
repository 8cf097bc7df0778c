// An in-memory file system for engine and front-end tests: entries come back
// in the order they were added, and failures can be injected per path. The
// twin of a real disk (platform/posix/disk, platform/win32/disk), and of the
// named tree a run opens.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_interface.h"

namespace velmaron::testing {

class MemoryDisk : public DiskInterface {
 public:
  // A time is a local DOS date in a zone that is UTC all year, unless the
  // node was given a moment of its own (or was set to one).
  struct Node {
    std::uint32_t attr = faArchive;
    TDosDate time = 0;
    std::optional<TMoment> moment;
    std::vector<std::string> children;  // names, in the order of the search
    std::uint64_t id = 0;               // its identity, never another node's
  };

  // Adds a directory or file at "a/b/c"; its parent must exist (the root "" does).
  void AddDir(const std::string& path, TDosDate time, std::uint32_t extraAttr = 0);
  void AddFile(const std::string& path, TDosDate time, std::uint32_t extraAttr = 0);
  void AddFile(const std::string& path, const TMoment& moment);

  // Every search of path fails; a search that reads times fails; the open fails.
  void FailSearch(const std::string& path, std::uint32_t error = kAccessDenied) {
    searchErrors_[path] = error;
  }
  void FailEntryTimes(const std::string& path, std::uint32_t error) { timeErrors_[path] = error; }
  void FailOpen(const std::string& path, std::uint32_t error = kAccessDenied) { openErrors_[path] = error; }
  void FailSet(const std::string& path, std::uint32_t error) { setErrors_[path] = error; }
  // The setting fails as with FailSet, and the failure can be told before
  // (ForeseenRefusal), as a folder of another owner's is.
  void RefuseSet(const std::string& path, std::uint32_t error) {
    setErrors_[path] = error;
    foreseenErrors_[path] = error;
  }

  // The directory that stands for the root of the whole file system.
  void MarkFileSystemRoot(const std::string& path) { fileSystemRoot_ = path; }
  // The directories a named tree was opened on, in order.
  const std::vector<std::string>& OpenedNamed() const { return openedNamed_; }
  // The named tree of a run on this disk: its own disk is this one, it gives
  // one thread and no worker disks, and staying on one file system changes
  // nothing.
  std::unique_ptr<NamedTree> OpenNamed(const std::string& dir);
  // OpenNamed as a run's host calls it.
  std::function<std::unique_ptr<NamedTree>(const std::string&)> Opener() {
    return [this](const std::string& dir) { return OpenNamed(dir); };
  }

  // The moment of a local DOS date in a zone that is UTC all year;
  // EConvertError when a field is out of range.
  static TMoment UtcMoment(TDosDate date);

  // The times set, in order: "path=date" with the local DOS date.
  const std::vector<std::string>& SetLog() const { return setLog_; }
  TDosDate TimeOf(const std::string& path) const { return nodes_.at(path).time; }
  TMoment MomentOf(const std::string& path) const;
  int OpenSearches() const { return openSearches_; }
  int OpenHandles() const { return openDirectories_; }

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  std::string ErrorText(std::uint32_t code) const override;
  bool IsResourceLimit(std::uint32_t code) const override {
    return code == kTooManyOpenFiles || code == kNotEnoughMemory;
  }

  // Windows' numbers: no date is "invalid parameter", as on the real platforms.
  static constexpr std::uint32_t kNoDate = 87;
  static constexpr std::uint32_t kNotFound = 3;
  static constexpr std::uint32_t kAccessDenied = 5;
  static constexpr std::uint32_t kTooManyOpenFiles = 4;
  static constexpr std::uint32_t kNotEnoughMemory = 8;

 private:
  class MemoryListing;
  class MemoryDirectory;
  class MemoryTree;
  void Add(const std::string& path, std::uint32_t attr, TDosDate time);

  std::map<std::string, Node> nodes_{{"", Node{faDirectory, 0, std::nullopt, {}}}};
  std::map<std::string, std::uint32_t> searchErrors_, timeErrors_, openErrors_, setErrors_, foreseenErrors_;
  std::vector<std::string> setLog_;
  std::optional<std::string> fileSystemRoot_;
  std::vector<std::string> openedNamed_;
  std::uint64_t nextId_ = 1;
  int openSearches_ = 0;
  int openDirectories_ = 0;
};

}  // namespace velmaron::testing
