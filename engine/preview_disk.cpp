#include "engine/preview_disk.h"

namespace velmaron {

PreviewDisk::PreviewDisk(DiskInterface& real, std::shared_ptr<Recorded> recorded)
    : real_(real), recorded_(std::move(recorded)) {}

std::unique_ptr<PreviewDisk> PreviewDisk::Owning(std::unique_ptr<DiskInterface> real,
                                                 std::shared_ptr<Recorded> recorded) {
  auto preview = std::make_unique<PreviewDisk>(*real, std::move(recorded));
  preview->owned_ = std::move(real);
  return preview;
}

int PreviewDisk::FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes times, TSearchRec& rec) {
  noDateFailed_ = false;
  const int result = real_.FindFirst(dir, attrs, times, rec);
  if (result != 0) return result;
  searchDirs_[rec.Handle] = dir;
  ShowRecordedTime(dir, rec);
  return 0;
}

int PreviewDisk::FindNext(TSearchRec& rec) {
  noDateFailed_ = false;
  const int result = real_.FindNext(rec);
  const auto search = searchDirs_.find(rec.Handle);
  if (result == 0 && search != searchDirs_.end()) ShowRecordedTime(search->second, rec);
  return result;
}

void PreviewDisk::FindClose(TSearchRec& rec) {
  searchDirs_.erase(rec.Handle);
  real_.FindClose(rec);
}

void PreviewDisk::AppendChild(std::string& dir, const std::string& name) const {
  real_.AppendChild(dir, name);
}

// A subdirectory already listed shows the time the run would have given it.
void PreviewDisk::ShowRecordedTime(const std::string& dir, TSearchRec& rec) const {
  if ((rec.Attr & faDirectory) == 0) return;
  if (const auto time = recorded_->Find(real_.ChildPath(dir, rec.Name))) rec.Time = *time;
}

THandle PreviewDisk::OpenDirectory(const std::string& dir) {
  noDateFailed_ = false;
  // Opened for real, so that what the run could not open is passed over here too.
  const THandle handle = real_.OpenDirectory(dir);
  if (handle > 0) handlePaths_[handle] = dir;
  return handle;
}

int PreviewDisk::SetLastWriteTime(THandle handle, const TMoment& moment) {
  noDateFailed_ = !moment.HasDate();
  if (noDateFailed_) return static_cast<int>(real_.NoDateError());
  const auto open = handlePaths_.find(handle);
  if (open == handlePaths_.end()) return 0;
  const std::string& path = open->second;
  recorded_->Keep(path, real_.ChildPath(path, ""), moment.Settled());
  return 0;
}

// Subdirectories are settled before their parent, so once a directory is set
// nothing below it is searched again: their records can go, and memory grows
// with the depth and width of the tree, not its size.
void PreviewDisk::Recorded::Keep(const std::string& path, const std::string& below, const TMoment& moment) {
  GateLock lock(gate_);
  auto first = times_.lower_bound(below);
  auto last = first;
  while (last != times_.end() && last->first.compare(0, below.size(), below) == 0) ++last;
  times_.erase(first, last);
  times_[path] = moment;
}

std::optional<TMoment> PreviewDisk::Recorded::Find(const std::string& path) {
  GateLock lock(gate_);
  if (times_.empty()) return std::nullopt;
  const auto time = times_.find(path);
  if (time == times_.end()) return std::nullopt;
  return time->second;
}

TMoment PreviewDisk::GetLastWriteTime(THandle handle) {
  const auto open = handlePaths_.find(handle);
  if (open != handlePaths_.end()) {
    if (const auto time = recorded_->Find(open->second)) return *time;
  }
  return real_.GetLastWriteTime(handle);
}

std::uint32_t PreviewDisk::NoDateError() const { return real_.NoDateError(); }

std::uint32_t PreviewDisk::LastError() const {
  return noDateFailed_ ? real_.NoDateError() : real_.LastError();
}

std::string PreviewDisk::ErrorText(std::uint32_t code) const { return real_.ErrorText(code); }

void PreviewDisk::CloseHandle(THandle handle) {
  handlePaths_.erase(handle);
  real_.CloseHandle(handle);
}

}  // namespace velmaron
