// The list-only run: a file system in front of the real one that lets the
// engine walk and read as always, but writes nothing. The engine takes a
// parent's time from the times it gave the subdirectories, on the run and
// here alike, so the listing shows exactly what the run would set.
#pragma once

#include <memory>

#include "platform/disk_interface.h"

namespace velmaron {

// No time to take fails as the run's setting would, with the same error, so
// that the engine reports it.
class PreviewDisk : public DiskInterface {
 public:
  explicit PreviewDisk(DiskInterface& real) : real_(real) {}
  // A preview for one more thread of a parallel walk: it owns its real disk.
  static std::unique_ptr<PreviewDisk> Owning(std::unique_ptr<DiskInterface> real);

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  // Opened for real, so that what the run could not open is passed over here too.
  THandle OpenDirectory(const std::string& dir) override;
  // Sets nothing; fails only without a date, with the real no-date error.
  int SetLastWriteTime(THandle handle, const TMoment& moment) override;
  TMoment GetLastWriteTime(THandle handle) override { return real_.GetLastWriteTime(handle); }
  std::uint32_t NoDateError() const override { return real_.NoDateError(); }
  std::uint32_t LastError() const override;
  std::string ErrorText(std::uint32_t code) const override { return real_.ErrorText(code); }
  bool IsResourceLimit(std::uint32_t code) const override { return real_.IsResourceLimit(code); }
  void CloseHandle(THandle handle) override { real_.CloseHandle(handle); }

 private:
  std::unique_ptr<DiskInterface> owned_;
  DiskInterface& real_;
  bool noDateFailed_ = false;  // the latest call was a setting without date
};

}  // namespace velmaron
