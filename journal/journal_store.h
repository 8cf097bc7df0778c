// The folder the journals of past runs are kept in, one file per run, named
// for its start in UTC so that names sort as runs began. It is bounded: when
// a run begins, the oldest journals are removed until at most kMostRuns - 1
// remain and they take at most kMostBytes, so with the new one there are at
// most kMostRuns. Files of other names in the folder are never touched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/journal_file.h"
#include "time/moment.h"

namespace velmaron {

struct JournalBound {
  std::size_t Runs;
  std::uintmax_t Bytes;
};
inline constexpr JournalBound kJournalBound{100, std::uintmax_t{64} << 20};

// The journals kept in folder, newest first (paths as the program writes them).
std::vector<std::string> StoredJournals(const std::string& folder);

// Removes the oldest journals beyond the bound, making room for one more.
void MakeRoom(const std::string& folder, const JournalBound& bound);

// A journal made for a run, or why it could not be: the system's error code,
// or words where the folder could not be made.
struct JournalOpening {
  std::unique_ptr<JournalFile> file;
  std::string path;  // the journal's, or the folder's that could not be made
  std::uint32_t error = 0;
  std::string reason;
};

// Makes the folder (readable by its owner alone) and a new journal in it for
// a run begun at start.
JournalOpening NewStoredJournal(const std::string& folder, const TInstant& start);

// The file name of a run begun at start: "20261213T193012.123456789Z-00.journal",
// the last number counting runs begun in the same nanosecond.
std::string JournalName(const TInstant& start, int attempt);

}  // namespace velmaron
