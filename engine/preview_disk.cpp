/*
 * Wraps each directory the real disk opens, so that a dated setting only asks what the real
 * directory foresees; reads, foreseen refusals and settings without date go through to it.
 */
#include "engine/preview_disk.h"

namespace velmaron {
namespace {

class PreviewDirectory final : public OpenedDirectory {
 public:
  explicit PreviewDirectory(std::unique_ptr<OpenedDirectory> real) : real_(std::move(real)) {}
  std::uint32_t SetLastWriteTime(const TMoment& moment) override {
    // Without a date, the real setting runs and refuses with the run's own error, writing nothing.
    return moment.HasDate() ? real_->ForeseenRefusal(moment) : real_->SetLastWriteTime(moment);
  }
  std::uint32_t ForeseenRefusal(const TMoment& moment) override { return real_->ForeseenRefusal(moment); }
  std::uint32_t ReadState(DirectoryState& state) override { return real_->ReadState(state); }
  // The preview of an undo gives nothing back.
  std::uint32_t RestoreLastWriteTime(const TInstant&) override { return 0; }

 private:
  const std::unique_ptr<OpenedDirectory> real_;
};

}  // namespace

std::unique_ptr<PreviewDisk> PreviewDisk::Owning(std::unique_ptr<DiskInterface> real) {
  auto preview = std::make_unique<PreviewDisk>(*real);
  // real_ was bound to *real above; moving the pointer into owned_ leaves that object where it is.
  preview->owned_ = std::move(real);
  return preview;
}

std::uint32_t PreviewDisk::Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) {
  std::unique_ptr<OpenedDirectory> real;
  const std::uint32_t error = real_.Open(dir, real);
  // Cleared first, so a failed open leaves no earlier directory behind.
  opened.reset();
  if (error == 0) opened = std::make_unique<PreviewDirectory>(std::move(real));
  return error;
}

}  // namespace velmaron
