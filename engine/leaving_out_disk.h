// A run that leaves names out (--exclude): a file system in front of the real
// one whose every listing carries the names to leave out, so that each disk
// treats such an entry as hidden where it judges hidden ones, before it spends
// a request on its time. The walk itself is the same.
#pragma once

#include <memory>

#include "platform/disk_interface.h"

namespace velmaron {

class LeavingOutDisk final : public DiskInterface {
 public:
  // leftOut must outlive the disk.
  LeavingOutDisk(DiskInterface& real, const NameTest& leftOut) : real_(real), leftOut_(leftOut) {}
  // One in front of a disk it keeps, as a worker of a parallel walk has.
  static std::unique_ptr<DiskInterface> Owning(std::unique_ptr<DiskInterface> real, const NameTest& leftOut);

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override {
    return real_.Open(dir, opened);
  }
  void AppendChild(std::string& dir, const std::string& name) const override { real_.AppendChild(dir, name); }
  std::string ErrorText(std::uint32_t code) const override { return real_.ErrorText(code); }
  bool IsResourceLimit(std::uint32_t code) const override { return real_.IsResourceLimit(code); }

 private:
  LeavingOutDisk(std::unique_ptr<DiskInterface> owned, const NameTest& leftOut)
      : owned_(std::move(owned)), real_(*owned_), leftOut_(leftOut) {}
  std::unique_ptr<DiskInterface> owned_;
  DiskInterface& real_;
  const NameTest& leftOut_;
};

}  // namespace velmaron
