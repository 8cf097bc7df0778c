#include "engine/touch.h"

#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>

namespace velmaron {
namespace {

// Closes a search on every way out, an EConvertError passing through included.
class SearchGuard {
 public:
  explicit SearchGuard(DiskInterface& disk) : disk_(disk) {}
  ~SearchGuard() { disk_.FindClose(rec); }
  SearchGuard(const SearchGuard&) = delete;
  SearchGuard& operator=(const SearchGuard&) = delete;
  TSearchRec rec;

 private:
  DiskInterface& disk_;
};

class HandleGuard {
 public:
  HandleGuard(DiskInterface& disk, THandle handle) : disk_(disk), handle_(handle) {}
  ~HandleGuard() { disk_.CloseHandle(handle_); }
  HandleGuard(const HandleGuard&) = delete;
  HandleGuard& operator=(const HandleGuard&) = delete;

 private:
  DiskInterface& disk_;
  THandle handle_;
};

// Whether a visit lets the search go on: one that answers may stop it.
template <typename Visit>
bool GoesOn(Visit& visit, const TSearchRec& entry) {
  if constexpr (std::is_void_v<decltype(visit(entry))>) {
    visit(entry);
    return true;
  } else {
    return visit(entry);
  }
}

// Every entry of the search in turn; 0 when it ran to its end or a visit
// stopped it, else the error that cut it short (the entries before it have
// been visited).
template <typename Visit>
int ForEachEntry(DiskInterface& disk, const std::string& dir, std::uint32_t attrs, EntryTimes times,
                 Visit visit) {
  SearchGuard search(disk);
  int result = disk.FindFirst(dir, attrs, times, search.rec);
  while (result == 0) {
    if (!IsDotEntry(search.rec.Name) && !GoesOn(visit, search.rec)) return 0;
    result = disk.FindNext(search.rec);
  }
  return result == kNoEntries ? 0 : result;
}

// The search for a directory's subdirectories: a search for directories
// yields plain files too, which the walk passes over.
bool IsSubdirectory(const TSearchRec& entry) {
  return !IsDotEntry(entry.Name) && (entry.Attr & faDirectory) != 0;
}

// A directory on the way down, its search for subdirectories open.
struct OpenLevel {
  OpenLevel(DiskInterface& disk, std::size_t pathLength) : search(disk), pathLength(pathLength) {}
  SearchGuard search;
  std::size_t pathLength;  // its path is the walk's path up to here
  int result = kNoEntries;
};

// Handles are compared as signed 32-bit numbers: the invalid value -1 and 0 fail.
bool IsValidHandle(THandle handle) { return static_cast<std::int32_t>(handle) > 0; }

std::string Reason(const DiskInterface& disk, std::uint32_t code) {
  if (code == kNotDirectoryOrFile) return "not a directory or file";
  return disk.ErrorText(code);
}

}  // namespace

// Down and back up the tree with one path, one open search a level and no
// recursion: a chain of directories however deep costs memory in proportion
// to its depth, and no stack. A directory is settled once its search has
// ended, its subdirectories settled by then.
void TouchDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir, bool Recurse, bool Newest,
                    const std::optional<TMoment>& Given) {
  std::string path = Dir;
  std::deque<OpenLevel> way;
  const auto enter = [&] {
    out.Entering(path);
    OpenLevel& level = way.emplace_back(disk, path.size());
    if (Recurse) level.result = disk.FindFirst(path, faDirectory, EntryTimes::Skip, level.search.rec);
  };
  enter();
  // A walk cut short sets nothing above the point where it stopped.
  while (!out.Stopped()) {
    OpenLevel& level = way.back();
    while (level.result == 0 && !IsSubdirectory(level.search.rec))
      level.result = disk.FindNext(level.search.rec);
    if (level.result == 0) {
      disk.AppendChild(path, level.search.rec.Name);
      enter();
      continue;
    }
    const int searchError = level.result == kNoEntries ? 0 : level.result;
    way.pop_back();
    SettleDirectory(disk, out, path, searchError, Newest, Given);
    if (way.empty()) return;
    path.resize(way.back().pathLength);
    way.back().result = disk.FindNext(way.back().search.rec);
  }
}

int ListSubdirectories(DiskInterface& disk, const std::string& Dir, std::vector<std::string>& names) {
  return ForEachEntry(disk, Dir, faDirectory, EntryTimes::Skip, [&](const TSearchRec& entry) {
    if (IsSubdirectory(entry)) names.push_back(entry.Name);
  });
}

void SettleDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir, int searchError, bool Newest,
                     const std::optional<TMoment>& Given) {
  const THandle handle = disk.OpenDirectory(Dir);
  if (!IsValidHandle(handle)) {
    out.Unreachable(Dir, Reason(disk, disk.LastError()));
    return;
  }
  HandleGuard closeHandle(disk, handle);

  // The entry search runs after the recursion, so it sees the subdirectories'
  // new times.
  int entryError = 0;
  const TMoment T = Given ? *Given : ExtremeEntryMoment(disk, Dir, Newest, &entryError);
  if (entryError != 0) {
    // Entries that could not all be examined leave no time to trust: the
    // directory keeps its own, and the number says why, not merely "no date".
    const auto code = static_cast<std::uint32_t>(entryError);
    out.NotSet(Dir, code, Reason(disk, code) + "; time kept");
    return;
  }
  if (searchError != 0) out.Unreachable(Dir, Reason(disk, static_cast<std::uint32_t>(searchError)));

  const TMoment settled = T.Settled();
  const bool unchanged =
      T.HasDate() && out.ListsEachDirectory() && disk.GetLastWriteTime(handle).Exact == settled.Exact;
  if (disk.SetLastWriteTime(handle, T) > 0) {
    const std::uint32_t code = disk.LastError();
    std::string reason = Reason(disk, code);
    if (!T.HasDate()) {
      reason = !Given ? "no visible entry to take a time from; time kept"
                      : "the given time lies outside 1980 to 2107; time kept";
    }
    out.NotSet(Dir, code, reason);
  } else {
    out.Set(Dir, settled, unchanged);
  }
}

TMoment ExtremeEntryMoment(DiskInterface& disk, const std::string& Dir, bool Newest, int* searchError) {
  std::optional<TMoment> best;
  const int error = ForEachEntry(
      disk, Dir, faReadOnly | faDirectory | faArchive, EntryTimes::Read, [&](const TSearchRec& entry) {
        // An entry time the platform could not express as a DOS date
        // counts for neither end, rather than dragging the directory to
        // a false date.
        if (!entry.Time.HasDate()) return;
        // Instants, not local readings: in the hour that repeats when
        // summer time ends the readings run backwards.
        if (!best || (Newest ? entry.Time.Exact > best->Exact : entry.Time.Exact < best->Exact)) {
          best = entry.Time;
        }
      });
  if (searchError != nullptr) *searchError = error;
  return (error != 0 || !best) ? TMoment{} : *best;
}

}  // namespace velmaron
