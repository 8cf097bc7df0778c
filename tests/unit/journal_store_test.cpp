// The folder of journals: newest first, bounded in runs and bytes by
// removing the oldest, and blind to every file it did not name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "journal/journal_store.h"
#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;

// Writes exactly `bytes` x characters, so the size of each journal is known when the byte bound is
// tested.
void WriteFile(const fs::path& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }

// Keeps only the file names, so the listing compares with what JournalName returned, whatever the
// folder.
std::vector<std::string> Names(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) names.push_back(fs::path(path).filename().string());
  return names;
}

TEST(JournalStore, NamesSortAsRunsBegan) {
  // Starts from the epoch to the year 2100. Each pair checks that name order follows the start and
  // then the sequence, and that a later start sorts after even sequence 99 of an earlier one.
  const TInstant starts[] = {{0, 0}, {0, 1}, {59, 999999999}, {86399, 0}, {1700000000, 5}, {4102444800, 0}};
  for (std::size_t i = 1; i < std::size(starts); ++i) {
    EXPECT_LT(JournalName(starts[i - 1], 0), JournalName(starts[i], 0));
    EXPECT_LT(JournalName(starts[i], 0), JournalName(starts[i], 1));
    EXPECT_LT(JournalName(starts[i - 1], 99), JournalName(starts[i], 0));
  }
  // 1700000000 seconds is 2023-11-14 22:13:20 UTC; the nanoseconds take nine digits and the
  // sequence two.
  EXPECT_EQ(JournalName(TInstant{1700000000, 5}, 2), "20231114T221320.000000005Z-02.journal");
}

TEST(JournalStore, TheOldestGoBeyondTheBoundOfRunsAndBytes) {
  struct Case {
    const char* what;
    JournalBound bound;
    std::size_t kept;  // the newest this many stay
  };
  // The run bounds keep one fewer than the bound, leaving room for the run about to start. In the
  // byte case three 100-byte journals would make 300, over 250.
  const Case cases[] = {
      {"runs", {4, 1 << 20}, 3},
      {"bytes", {100, 250}, 2},  // 100 bytes each: two fit
      {"one run", {1, 1 << 20}, 0},
      {"within", {100, 1 << 20}, 6},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder scratch("journal_store");
    const fs::path folder = scratch.Path() / "velmaron";
    fs::create_directories(folder);
    std::vector<std::string> made;
    // Six journals a minute apart, 100 bytes each, with the last one made the newest.
    for (int i = 0; i < 6; ++i) {
      made.push_back(JournalName(TInstant{1000000000 + i * 60, 0}, 0));
      WriteFile(folder / made.back(), 100);
    }
    // Files the store did not name stay, whatever the bound.
    for (const char* foreign : {"notes.txt", "2023.journal", "20231114T221320.000000005Z-02.journal.bak"})
      WriteFile(folder / foreign, 1000);
    // A directory named as the oldest journal must be neither listed nor removed.
    fs::create_directory(folder / JournalName(TInstant{1, 0}, 0));

    MakeRoom(folder.string(), c.bound);
    const std::vector<std::string> left = Names(StoredJournals(folder.string()));
    // made is oldest first, so its last `kept` entries, read backwards, are the newest first.
    const std::vector<std::string> newest(made.rbegin(), made.rbegin() + static_cast<long>(c.kept));
    EXPECT_EQ(left, newest) << c.what;
    for (const char* foreign : {"notes.txt", "2023.journal", "20231114T221320.000000005Z-02.journal.bak"})
      EXPECT_TRUE(fs::exists(folder / foreign)) << c.what << " " << foreign;
    EXPECT_TRUE(fs::is_directory(folder / JournalName(TInstant{1, 0}, 0)));
  }
}

TEST(JournalStore, ANewJournalNeverReplacesOneOfTheSameNanosecond) {
  testing::ScratchFolder scratch("journal_store");
  const std::string folder = (scratch.Path() / "state" / "velmaron").string();
  const TInstant start{1700000000, 5};
  JournalOpening first = NewStoredJournal(folder, start);
  JournalOpening second = NewStoredJournal(folder, start);
  ASSERT_TRUE(first.file && second.file) << first.reason << second.reason;
  EXPECT_NE(first.path, second.path);
  // Only the owner may read, write or enter the folder the store creates.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Both journals share one start, so the later sequence number counts as the newer and is listed
  // first.
  EXPECT_EQ(StoredJournals(folder), (std::vector<std::string>{second.path, first.path}));
}

}  // namespace
}  // namespace velmaron
