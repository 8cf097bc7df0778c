// The list-only run: a file system in front of the real one that lets the
// engine walk and read as always, but writes nothing. Each time the engine
// would set is remembered instead, so that the parent's later search sees it,
// exactly as the run would make it; the engine reports it as set.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/disk_interface.h"
#include "platform/worker_threads.h"

namespace velmaron {

// No time to take fails as the run's setting would, with the same error, so
// that the engine reports it.
class PreviewDisk : public DiskInterface {
 public:
  // What the run would have left on the directories listed so far: one for
  // the whole walk, shared by the previews of its threads (a directory may be
  // settled on one and its parent searched on another).
  class Recorded {
   public:
    std::optional<TMoment> Find(const std::string& path);
    // Records path's time and forgets those below it (prefix `below`).
    void Keep(const std::string& path, const std::string& below, const TMoment& moment);

   private:
    WorkGate gate_;
    std::map<std::string, TMoment> times_;
  };

  explicit PreviewDisk(DiskInterface& real,
                       std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>());
  // A preview for one more thread of a parallel walk: it owns its real disk.
  static std::unique_ptr<PreviewDisk> Owning(std::unique_ptr<DiskInterface> real,
                                             std::shared_ptr<Recorded> recorded);

  int FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes times, TSearchRec& rec) override;
  int FindNext(TSearchRec& rec) override;
  void FindClose(TSearchRec& rec) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  THandle OpenDirectory(const std::string& dir) override;
  // Records instead of setting; fails only without a date, with the real no-date error.
  int SetLastWriteTime(THandle handle, const TMoment& moment) override;
  TMoment GetLastWriteTime(THandle handle) override;
  std::uint32_t NoDateError() const override;
  std::uint32_t LastError() const override;
  std::string ErrorText(std::uint32_t code) const override;
  void CloseHandle(THandle handle) override;

 private:
  void ShowRecordedTime(const std::string& dir, TSearchRec& rec) const;

  std::unique_ptr<DiskInterface> owned_;
  DiskInterface& real_;
  std::map<std::intptr_t, std::string> searchDirs_;  // open search -> its directory
  std::map<THandle, std::string> handlePaths_;
  std::shared_ptr<Recorded> recorded_;
  bool noDateFailed_ = false;  // the latest call was a setting without date
};

}  // namespace velmaron
