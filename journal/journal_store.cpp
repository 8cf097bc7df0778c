/*
 * Manages the folder of run journals. Journals lists only files whose names have JournalName's
 * shape, with their sizes, sorted by name and so by start time. StoredJournals reverses that list
 * to newest first. MakeRoom deletes journals beyond a JournalBound before a run begins.
 * NewStoredJournal creates the folder and tries attempt numbers in turn until a new file is made.
 */
#include "journal/journal_store.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "journal/journal_format.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSuffix = ".journal";
// Attempt numbers 0 to 99 fit the name's two-digit suffix.
constexpr int kMostAttempts = 100;

// A name JournalName writes: the store keeps its hands off every other file.
bool IsJournalName(const std::string& name) {
  // Every name with a four-digit year has the width of the name for instant zero. Eight date
  // digits must come before the 'T' at index 8.
  return name.size() == JournalName(TInstant{}, 0).size() && name.ends_with(kSuffix) && name[8] == 'T' &&
         std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; });
}

struct Stored {
  std::string name;
  std::string path;
  std::uintmax_t bytes;
};

// Oldest first.
std::vector<Stored> Journals(const std::string& folder) {
  std::vector<Stored> found;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(NativePath(folder), error)) {
    const std::string name = PathText(entry.path().filename());
    std::error_code sizeError;
    if (!IsJournalName(name) || !entry.is_regular_file(sizeError)) continue;
    const std::uintmax_t bytes = entry.file_size(sizeError);
    // A size that cannot be read counts as 0 bytes.
    found.push_back(Stored{name, PathText(entry.path()), sizeError ? 0 : bytes});
  }
  // The zero-padded UTC fields lead the name, so byte order is start order.
  std::sort(found.begin(), found.end(), [](const Stored& a, const Stored& b) { return a.name < b.name; });
  return found;
}

}  // namespace

std::string JournalName(const TInstant& start, int attempt) {
  const UtcFields at = UtcFieldsOf(start);
  char name[64];
  std::snprintf(name, sizeof name, "%04d%02u%02uT%02ld%02ld%02ld.%09dZ-%02d", at.Year, at.Month, at.Day,
                at.Hour, at.Minute, at.Second, start.Nanoseconds, attempt % kMostAttempts);
  return name + std::string(kSuffix);
}

std::vector<std::string> StoredJournals(const std::string& folder) {
  std::vector<std::string> paths;
  for (const Stored& journal : Journals(folder)) paths.push_back(journal.path);
  std::reverse(paths.begin(), paths.end());
  return paths;
}

void MakeRoom(const std::string& folder, const JournalBound& bound) {
  const std::vector<Stored> journals = Journals(folder);
  // Newest first, as long as they fit; the rest go.
  std::size_t kept = 0;
  std::uintmax_t bytes = 0;
  for (auto journal = journals.rbegin(); journal != journals.rend(); ++journal) {
    // The test kept + 1 < Runs leaves one place for the new journal. A journal that would pass the
    // byte bound is removed, yet an older, smaller one may still fit.
    if (kept + 1 < bound.Runs && bytes + journal->bytes <= bound.Bytes) {
      ++kept;
      bytes += journal->bytes;
      continue;
    }
    std::error_code ignored;
    fs::remove(NativePath(journal->path), ignored);
  }
}

JournalOpening NewStoredJournal(const std::string& folder, const TInstant& start) {
  JournalOpening opening;
  std::error_code made;
  const fs::path native = NativePath(folder);
  fs::create_directories(native, made);
  if (made) {
    opening.reason = made.message();
    opening.path = folder;
    return opening;
  }
  // The journals name the user's folders: no one else reads them.
  fs::permissions(native, fs::perms::owner_all, fs::perm_options::replace, made);
  for (int attempt = 0; attempt < kMostAttempts; ++attempt) {
    opening.path = PathText(native / NativePath(JournalName(start, attempt)));
    opening.file = CreateJournalFile(opening.path, opening.error);
    std::error_code ignored;
    // The loop stops once the file is made, or when the name is free and creation still failed
    // (opening.error holds why). A name that already exists moves on to the next attempt, and
    // after 100 tries file stays null.
    if (opening.file || !fs::exists(NativePath(opening.path), ignored)) break;
  }
  return opening;
}

}  // namespace velmaron
