#include "engine/preview_disk.h"

namespace velmaron {

std::unique_ptr<PreviewDisk> PreviewDisk::Owning(std::unique_ptr<DiskInterface> real) {
  auto preview = std::make_unique<PreviewDisk>(*real);
  preview->owned_ = std::move(real);
  return preview;
}

int PreviewDisk::List(const std::string& dir, const ListingRequest& request,
                      std::unique_ptr<EntryListing>& listing) {
  noDateFailed_ = false;
  return real_.List(dir, request, listing);
}

void PreviewDisk::AppendChild(std::string& dir, const std::string& name) const {
  real_.AppendChild(dir, name);
}

THandle PreviewDisk::OpenDirectory(const std::string& dir) {
  noDateFailed_ = false;
  return real_.OpenDirectory(dir);
}

int PreviewDisk::SetLastWriteTime(THandle, const TMoment& moment) {
  noDateFailed_ = !moment.HasDate();
  return noDateFailed_ ? static_cast<int>(real_.NoDateError()) : 0;
}

std::uint32_t PreviewDisk::LastError() const {
  return noDateFailed_ ? real_.NoDateError() : real_.LastError();
}

}  // namespace velmaron
