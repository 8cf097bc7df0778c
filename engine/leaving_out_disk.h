// A run that leaves names out (--exclude): a file system in front of the real
// one whose every listing carries the names to leave out, so that each disk
// treats such an entry as hidden where it judges hidden ones, before it spends
// a request on its time. The walk itself is the same.
#pragma once

#include <memory>

#include "platform/disk_interface.h"

namespace velmaron {

class LeavingOutDisk : public DiskInterface {
 public:
  // leftOut must outlive the disk and its worker disks.
  LeavingOutDisk(DiskInterface& real, const NameTest& leftOut) : real_(real), leftOut_(leftOut) {}

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  void AppendChild(std::string& dir, const std::string& name) const override { real_.AppendChild(dir, name); }
  THandle OpenDirectory(const std::string& dir) override { return real_.OpenDirectory(dir); }
  int SetLastWriteTime(THandle handle, const TMoment& moment) override {
    return real_.SetLastWriteTime(handle, moment);
  }
  TMoment GetLastWriteTime(THandle handle) override { return real_.GetLastWriteTime(handle); }
  std::uint32_t NoDateError() const override { return real_.NoDateError(); }
  std::uint32_t LastError() const override { return real_.LastError(); }
  std::string ErrorText(std::uint32_t code) const override { return real_.ErrorText(code); }
  bool IsResourceLimit(std::uint32_t code) const override { return real_.IsResourceLimit(code); }
  void CloseHandle(THandle handle) override { real_.CloseHandle(handle); }
  std::unique_ptr<DiskInterface> WorkerDisk(const std::string& root, std::size_t workers) override;

 private:
  LeavingOutDisk(std::unique_ptr<DiskInterface> owned, const NameTest& leftOut)
      : owned_(std::move(owned)), real_(*owned_), leftOut_(leftOut) {}
  std::unique_ptr<DiskInterface> owned_;
  DiskInterface& real_;
  const NameTest& leftOut_;
};

}  // namespace velmaron
