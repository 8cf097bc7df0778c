#include "engine/touch.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "engine/walk_limit.h"
#include "platform/local_moment.h"

namespace velmaron {
namespace {

// Every entry of the listing in turn; 0 when it ran to its end, else the
// error that cut it short (the entries before it have been visited).
template <typename Visit>
int ForEachEntry(DiskInterface& disk, const std::string& dir, const ListingRequest& request, Visit visit) {
  std::unique_ptr<EntryListing> listing;
  int result = disk.List(dir, request, listing);
  TSearchRec entry;
  while (result == 0 && (result = listing->Next(entry)) == 0) visit(entry);
  return result == kNoEntries ? 0 : result;
}

// The search for a directory's subdirectories: a search for directories
// yields plain files too, which the walk passes over.
bool IsSubdirectory(const TSearchRec& entry) { return (entry.Attr & faDirectory) != 0; }

// A directory on the way down, its listing of subdirectories open.
struct OpenLevel {
  explicit OpenLevel(std::size_t pathLength) : pathLength(pathLength) {}
  std::unique_ptr<EntryListing> listing;
  TSearchRec entry;        // the listing's latest
  std::size_t pathLength;  // its path is the walk's path up to here
  int result = kNoEntries;
  SettledTimes settled;  // its subdirectories set so far, when its time comes from them

  void Advance() { result = listing->Next(entry); }
};

// A subdirectory the walk has just set holds the time it was given.
const TMoment& TimeOf(const TSearchRec& entry, const SettledTimes* settled) {
  if (settled == nullptr || (entry.Attr & faDirectory) == 0) return entry.Time;
  const TMoment* found = settled->Find(entry.Name);
  return found != nullptr ? *found : entry.Time;
}

// An entry whose local reading the listing left out has a date; the one
// picked gets its reading here.
struct Candidate {
  TMoment time;
  bool localLeftOut = false;
  TMoment Whole() const { return localLeftOut ? MomentOfInstant(time.Exact) : time; }
};

std::string Reason(const DiskInterface& disk, std::uint32_t code) {
  if (code == kNotDirectoryOrFile) return "not a directory or file";
  if (code == kTimeNotKept) return "the file system did not keep the time";
  return disk.ErrorText(code);
}

// A limit the process ran into says nothing of the directory: the walk ends
// here, and sets nothing whose time depends on what it could not read.
void StopAtLimit(const DiskInterface& disk, const std::string& dir, std::uint32_t code) {
  if (code != 0 && disk.IsResourceLimit(code))
    throw WalkLimitReached(dir, Reason(disk, code) + "; the walk ends here");
}

// What the setting of dir replaces, read where a listing shows it or the
// reporter keeps it: 0 and the state, else the error that kept it from
// being read (no date then).
std::uint32_t StateBefore(OpenedDirectory& opened, Reporter& out, DirectoryState& before) {
  if (!out.ListsEachDirectory() && !out.KeepsReplaced()) return 0;
  const std::uint32_t code = opened.ReadState(before);
  if (code != 0) before = DirectoryState{};
  return code;
}

// The record of what dir holds is kept before it is replaced: a time that
// cannot be read to be kept leaves the directory as it is, and a record that
// cannot be written ends the walk.
bool KeptBeforeSetting(const DiskInterface& disk, Reporter& out, const std::string& dir,
                       std::uint32_t readError, const DirectoryState& before, const TMoment& now) {
  if (!out.KeepsReplaced()) return true;
  if (readError != 0) {
    StopAtLimit(disk, dir, readError);
    out.NotSet(dir, readError, Reason(disk, readError) + "; the time it has could not be kept; time kept");
    return false;
  }
  if (std::string failure = out.Replacing(dir, before, now); !failure.empty())
    throw WalkLimitReached(dir, std::move(failure) + "; nothing more is set");
  return true;
}

}  // namespace

// Down and back up the tree with one path, one open search a level and no
// recursion: a chain of directories however deep costs memory in proportion
// to its depth, and no stack. A directory is settled once its search has
// ended, its subdirectories settled by then.
void TouchDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir, bool Recurse, bool Newest,
                    const std::optional<TMoment>& Given, const TwinTimes* twins) {
  std::string path = Dir;
  std::deque<OpenLevel> way;
  const auto enter = [&] {
    out.Entering(path);
    OpenLevel& level = way.emplace_back(path.size());
    if (!Recurse) return;
    level.result = disk.List(path, ListingRequest{faDirectory, EntryTimes::Skip}, level.listing);
    if (level.result == 0) level.Advance();
  };
  enter();
  // A walk cut short sets nothing above the point where it stopped.
  while (!out.Stopped()) {
    OpenLevel& level = way.back();
    while (level.result == 0 && !IsSubdirectory(level.entry)) level.Advance();
    if (level.result == 0) {
      disk.AppendChild(path, level.entry.Name);
      enter();
      continue;
    }
    const int searchError = level.result == kNoEntries ? 0 : level.result;
    SettledTimes settled = std::move(level.settled);
    way.pop_back();
    const std::optional<TMoment> set =
        SettleDirectory(disk, out, path, searchError, Newest, Given, &settled, twins);
    if (way.empty()) return;
    OpenLevel& parent = way.back();
    path.resize(parent.pathLength);
    if (set && !Given) parent.settled.Add(parent.entry.Name, *set);
    parent.Advance();
  }
}

int ListSubdirectories(DiskInterface& disk, const std::string& Dir, std::vector<std::string>& names) {
  return ForEachEntry(disk, Dir, ListingRequest{faDirectory, EntryTimes::Skip}, [&](const TSearchRec& entry) {
    if (IsSubdirectory(entry)) names.push_back(entry.Name);
  });
}

std::optional<TMoment> SettleDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir,
                                       int searchError, bool Newest, const std::optional<TMoment>& Given,
                                       SettledTimes* settled, const TwinTimes* twins) {
  if (searchError > 0) StopAtLimit(disk, Dir, static_cast<std::uint32_t>(searchError));
  std::unique_ptr<OpenedDirectory> opened;
  if (const std::uint32_t openError = disk.Open(Dir, opened); openError != 0) {
    StopAtLimit(disk, Dir, openError);
    out.Unreachable(Dir, Reason(disk, openError));
    return std::nullopt;
  }

  // The entry search runs once the subdirectories are settled: those set
  // count at the times they were given.
  int entryError = 0;
  if (settled != nullptr) settled->Seal();
  TMoment T;
  if (twins != nullptr) {
    if (const std::uint32_t code = twins->TimeOf(Dir, T); code != 0) {
      StopAtLimit(disk, Dir, code);
      out.NotSet(Dir, code, Reason(disk, code) + " at its place in the twin tree; time kept");
      return std::nullopt;
    }
  } else {
    T = Given ? *Given : ExtremeEntryMoment(disk, Dir, Newest, &entryError, settled);
  }
  if (entryError != 0) {
    // Entries that could not all be examined leave no time to trust: the
    // directory keeps its own, and the number says why, not merely "no date".
    const auto code = static_cast<std::uint32_t>(entryError);
    StopAtLimit(disk, Dir, code);
    out.NotSet(Dir, code, Reason(disk, code) + "; time kept");
    return std::nullopt;
  }
  if (searchError != 0) out.Unreachable(Dir, Reason(disk, static_cast<std::uint32_t>(searchError)));

  const TMoment now = T.Settled();
  DirectoryState before;
  const std::uint32_t readError = T.HasDate() ? StateBefore(*opened, out, before) : 0;
  const bool unchanged =
      T.HasDate() && readError == 0 && out.ListsEachDirectory() && before.LastWrite.Exact == now.Exact;
  if (T.HasDate() && !KeptBeforeSetting(disk, out, Dir, readError, before, now)) return std::nullopt;
  if (const std::uint32_t code = opened->SetLastWriteTime(T); code != 0) {
    if (T.HasDate()) StopAtLimit(disk, Dir, code);
    std::string reason = Reason(disk, code);
    if (!T.HasDate()) {
      const std::string window = std::to_string(kFirstDosYear) + " to " + std::to_string(kLastDosYear);
      reason = twins != nullptr ? "the twin's time lies outside " + window + "; time kept"
               : !Given         ? "no visible entry to take a time from; time kept"
                                : "the given time lies outside " + window + "; time kept";
    }
    out.NotSet(Dir, code, reason);
    return std::nullopt;
  }
  out.Set(Dir, now, unchanged, before.LastWrite);
  return now;
}

TMoment ExtremeEntryMoment(DiskInterface& disk, const std::string& Dir, bool Newest, int* searchError,
                           const SettledTimes* settled) {
  std::optional<Candidate> best;
  const ListingRequest request{faReadOnly | faDirectory | faArchive, EntryTimes::Read, settled};
  // The subdirectories just set come without a time of their own: they count
  // at the times they were set to.
  const int error = ForEachEntry(disk, Dir, request, [&](const TSearchRec& entry) {
    const TMoment& time = TimeOf(entry, settled);
    const bool localLeftOut = &time == &entry.Time && entry.LocalLeftOut;
    // An entry time the platform could not express as a DOS date counts for
    // neither end, rather than dragging the directory to a false date.
    if (!localLeftOut && !time.HasDate()) return;
    // Instants, not local readings: in the hour that repeats when summer
    // time ends the readings run backwards.
    if (!best || (Newest ? time.Exact > best->time.Exact : time.Exact < best->time.Exact))
      best = Candidate{time, localLeftOut};
  });
  if (searchError != nullptr) *searchError = error;
  return (error != 0 || !best) ? TMoment{} : best->Whole();
}

}  // namespace velmaron
