// The list-only run: a file system in front of the real one that lets the
// engine walk and read as always, but writes nothing. The engine takes a
// parent's time from the times it gave the subdirectories, on the run and
// here alike, so the listing shows exactly what the run would set.
#pragma once

#include <memory>

#include "platform/disk_interface.h"

namespace velmaron {

// Every call but the setting goes to the real disk. A setting without date
// goes there too, which refuses it before touching anything, so that the
// listing reports the run's very error; any other setting is left unmade and
// answered with what the real disk foresees: the refusal the run would meet
// where it can be told without writing (not the owner, a read-only mount, a
// time the file system cannot hold), else success. A refused directory keeps
// its time here as in the run, so its parent's time follows as the run's would.
class PreviewDisk final : public DiskInterface {
 public:
  explicit PreviewDisk(DiskInterface& real) : real_(real) {}
  // A preview for one more thread of a parallel walk: it owns its real disk.
  static std::unique_ptr<PreviewDisk> Owning(std::unique_ptr<DiskInterface> real);

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override {
    return real_.List(dir, request, listing);
  }
  // Opened for real, so that what the run could not open is passed over here too.
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override;
  void AppendChild(std::string& dir, const std::string& name) const override { real_.AppendChild(dir, name); }
  std::string ErrorText(std::uint32_t code) const override { return real_.ErrorText(code); }
  bool IsResourceLimit(std::uint32_t code) const override { return real_.IsResourceLimit(code); }

 private:
  std::unique_ptr<DiskInterface> owned_;
  DiskInterface& real_;
};

}  // namespace velmaron
