#include <gtest/gtest.h>

#include <optional>

#include "engine/touch.h"
#include "support/dates.h"
#include "support/memory_disk.h"
#include "support/recorded_run.h"

namespace velmaron {
namespace {

using testing::Dos;
using testing::MemoryDisk;
using testing::RecordedRun;

// A given local time, as the front end hands it over in a zone that is UTC all year.
std::optional<TMoment> Given(TStamp local) { return MemoryDisk::UtcMoment(StampToDosDate(local)); }

std::optional<TMoment> At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return Given(EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0));
}

const std::optional<TMoment> kFromEntries = std::nullopt;

// A disk with the console and standard error of a run on it. A test whose
// cases each need a tree of their own builds a fresh world per case.
struct EngineWorld : RecordedRun {
  MemoryDisk disk;
};

class EngineTest : public ::testing::Test, protected EngineWorld {};

TEST_F(EngineTest, SubdirectoriesComeFirstInSearchOrderAndTheNamedDirectoryLast) {
  disk.AddDir("top", Dos(2000, 1, 1));
  disk.AddDir("top/E", Dos(2000, 1, 1));
  disk.AddDir("top/B", Dos(2000, 1, 1));
  disk.AddDir("top/B/C", Dos(2000, 1, 1));
  const TDosDate given = Dos(2008, 11, 12, 13, 44, 54);
  Touch(disk, "top", true, false, At(2008, 11, 12, 13, 44, 55));
  const std::string d = std::to_string(given);
  EXPECT_EQ(disk.SetLog(),
            (std::vector<std::string>{"top/E=" + d, "top/B/C=" + d, "top/B=" + d, "top=" + d}));
  EXPECT_EQ(console.output, "");
}

TEST_F(EngineTest, ParentsTakeTheirSubdirectoriesNewTimes) {
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddDir("top/only", Dos(2020, 1, 1));
  disk.AddFile("top/only/a.jpg", Dos(2003, 5, 6, 7, 8, 10));
  disk.AddFile("top/only/b.jpg", Dos(2004, 1, 1));
  Touch(disk, "top", true, false, kFromEntries);
  EXPECT_EQ(disk.TimeOf("top/only"), Dos(2003, 5, 6, 7, 8, 10));
  EXPECT_EQ(disk.TimeOf("top"), Dos(2003, 5, 6, 7, 8, 10));
}

TEST_F(EngineTest, OldestAndNewestIgnoreHiddenAndSystemEntries) {
  struct Case {
    bool newest;
    TDosDate expected;
  };
  for (const Case c : {Case{false, Dos(2001, 2, 3)}, Case{true, Dos(2005, 6, 7)}}) {
    EngineWorld w;
    w.disk.AddDir("top", Dos(2020, 1, 1));
    w.disk.AddFile("top/old-hidden", Dos(1990, 1, 1), faHidden);
    w.disk.AddFile("top/new-system", Dos(2030, 1, 1), faSysFile);
    w.disk.AddDir("top/hidden-dir", Dos(1985, 1, 1), faHidden);
    w.disk.AddFile("top/hidden-dir/inside", Dos(1981, 1, 1));
    w.disk.AddFile("top/a", Dos(2001, 2, 3));
    w.disk.AddFile("top/b", Dos(2005, 6, 7));
    w.disk.AddFile("top/c", Dos(2003, 1, 1));
    w.Touch(w.disk, "top", true, c.newest, kFromEntries);
    EXPECT_EQ(w.disk.TimeOf("top"), c.expected) << "newest=" << c.newest;
    // A hidden subdirectory is neither entered nor counted.
    EXPECT_EQ(w.disk.TimeOf("top/hidden-dir"), Dos(1985, 1, 1));
  }
}

TEST_F(EngineTest, EqualOldestTimesAndUnpackableEntriesAreHandled) {
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddFile("top/unpackable", kNoEntryTime);
  disk.AddFile("top/first", Dos(2002, 2, 2));
  disk.AddFile("top/second", Dos(2002, 2, 2));
  EXPECT_EQ(ExtremeEntryMoment(disk, "top", false).Local, Dos(2002, 2, 2));
  EXPECT_EQ(ExtremeEntryMoment(disk, "top", true).Local, Dos(2002, 2, 2));
}

// In the hour that repeats when summer time ends the local readings run
// backwards: 02:45 in summer time comes before 02:30 in winter time. The
// oldest and the newest are the instants', and the directory gets exactly
// the chosen entry's instant, rounded down to two seconds.
TEST_F(EngineTest, OldestAndNewestAreChosenByInstantNotByLocalReading) {
  constexpr std::int64_t kSummer = 2 * 3600, kWinter = 3600;
  const std::int64_t repeatDay = *ReadingSeconds(Dos(2007, 10, 28));
  const TMoment summer = MomentAt(TInstant{repeatDay + 45 * 60 + 1, 700}, kSummer, true);  // 02:45:01 CEST
  const TMoment winter = MomentAt(TInstant{repeatDay + 90 * 60 + 1, 0}, kWinter, true);    // 02:30:01 CET
  ASSERT_GT(summer.Local, winter.Local);
  for (const bool newest : {false, true}) {
    EngineWorld w;
    w.disk.AddDir("top", Dos(2020, 1, 1));
    w.disk.AddFile("top/later-reading", summer);
    w.disk.AddFile("top/earlier-reading", winter);
    w.Touch(w.disk, "top", false, newest, kFromEntries);
    const TMoment& chosen = newest ? winter : summer;
    EXPECT_EQ(w.disk.MomentOf("top").Exact, (TInstant{chosen.Exact.Seconds - 1, 0})) << newest;
    EXPECT_EQ(w.disk.TimeOf("top"), chosen.Local) << newest;
  }
}

TEST_F(EngineTest, NoDateIsPassedOnAndItsFailureReportedWithTheReason) {
  // An empty directory, and given times outside the DOS range, all give D = 0.
  const std::string noEntry = "velmaron: empty: no visible entry to take a time from; time kept";
  const std::string outside = "velmaron: empty: the given time lies outside 1980 to 2107; time kept";
  const std::pair<std::optional<TMoment>, std::string> cases[] = {{kFromEntries, noEntry},
                                                                  {At(1979, 12, 31, 23, 59, 59), outside},
                                                                  {At(2108, 1, 1), outside},
                                                                  {Given(EncodeTime(13, 44, 0, 0)), outside}};
  for (const auto& [stamp, line] : cases) {
    EngineWorld w;
    w.disk.AddDir("empty", Dos(2020, 1, 1));
    w.Touch(w.disk, "empty", false, false, stamp);
    EXPECT_EQ(w.console.output, "Error 87\r\n") << line;
    EXPECT_EQ(w.errors.lines, std::vector<std::string>{line});
    EXPECT_TRUE(w.errors.diagnostics.AnyFailure());
    EXPECT_EQ(w.disk.TimeOf("empty"), Dos(2020, 1, 1));
  }
}

// Standard output keeps its "Error N" for settings only; standard error names
// every directory that was not set or not reached, and why.
TEST_F(EngineTest, FailuresAreReportedOrPassedOverAndTheWalkGoesOn) {
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddDir("top/denied", Dos(2020, 1, 1));
  disk.AddDir("top/unopenable", Dos(2020, 1, 1));
  disk.AddDir("top/unopenable/child", Dos(2020, 1, 1));
  disk.AddDir("top/unsearchable", Dos(2020, 1, 1));
  disk.AddDir("top/unsearchable/child", Dos(2020, 1, 1));
  disk.AddDir("top/fine", Dos(2020, 1, 1));
  disk.FailSet("top/denied", 5);
  disk.FailOpen("top/unopenable");
  disk.FailSearch("top/unsearchable", 21);
  const std::string d = std::to_string(Dos(2010, 1, 1));
  Touch(disk, "top", true, false, At(2010, 1, 1));
  EXPECT_EQ(console.output, "Error 5\r\n");
  EXPECT_EQ(errors.lines, (std::vector<std::string>{"velmaron: top/denied: Access is denied",
                                                    "velmaron: top/unopenable: Access is denied",
                                                    "velmaron: top/unsearchable: error 21"}));
  EXPECT_EQ(disk.SetLog(), (std::vector<std::string>{"top/unopenable/child=" + d, "top/unsearchable=" + d,
                                                     "top/fine=" + d, "top=" + d}));
  EXPECT_EQ(disk.OpenHandles(), 0);
  EXPECT_EQ(disk.OpenSearches(), 0);
}

TEST_F(EngineTest, ACleanWalkReportsNothing) {
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddDir("top/.hidden", Dos(2020, 1, 1), faHidden);  // never entered, so never a failure
  disk.AddDir("top/.hidden/x", Dos(2020, 1, 1));
  disk.FailOpen("top/.hidden/x");
  disk.AddFile("top/f", Dos(2001, 1, 1));
  Touch(disk, "top", true, false, kFromEntries);
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(errors.lines, std::vector<std::string>{});
  EXPECT_FALSE(errors.diagnostics.AnyFailure());
}

// Entries that cannot be examined leave the directory as it is with the
// system's error, not the no-date one; a missing directory is named.
TEST_F(EngineTest, WhatCannotBeReadOrFoundIsNamedWithItsReason) {
  struct Case {
    const char* name;
    bool recurse;
    std::optional<TMoment> stamp;
    std::string out;
    std::vector<std::string> err;
  };
  const Case cases[] = {
      {"top", false, kFromEntries, "Error 13\r\n", {"velmaron: top: error 13; time kept"}},
      // Searched for subdirectories (without times) and then for times: one line.
      {"top", true, kFromEntries, "Error 13\r\n", {"velmaron: top: error 13; time kept"}},
      // A given time needs no entries.
      {"top", true, At(2010, 1, 1), "", {}},
      {"missing", true, kFromEntries, "", {"velmaron: missing: The system cannot find the path specified"}},
      {"missing",
       false,
       At(2010, 1, 1),
       "",
       {"velmaron: missing: The system cannot find the path specified"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.recurse ? " /S" : ""));
    EngineWorld w;
    w.disk.AddDir("top", Dos(2020, 1, 1));
    w.disk.AddFile("top/f", Dos(2001, 1, 1));
    w.disk.FailEntryTimes("top", 13);
    w.Touch(w.disk, c.name, c.recurse, false, c.stamp);
    EXPECT_EQ(w.console.output, c.out);
    EXPECT_EQ(w.errors.lines, c.err);
    const bool set = std::string(c.name) == "top" && c.stamp.has_value();
    EXPECT_EQ(w.disk.TimeOf("top"), set ? Dos(2010, 1, 1) : Dos(2020, 1, 1));
    EXPECT_EQ(w.disk.OpenSearches(), 0);
  }
}

TEST_F(EngineTest, AnInvalidEntryTimeEndsTheWalkWithEverySearchClosed) {
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddDir("top/a", Dos(2020, 1, 1));
  disk.AddFile("top/a/ok", Dos(2001, 1, 1));
  disk.AddDir("top/b", Dos(2020, 1, 1));
  disk.AddDir("top/b/deep", Dos(2020, 1, 1));
  disk.AddFile("top/b/deep/bad", Dos(2001, 13, 1));  // month 13
  disk.AddDir("top/c", Dos(2020, 1, 1));
  EXPECT_THROW(Touch(disk, "top", true, false, kFromEntries), EConvertError);
  EXPECT_EQ(disk.OpenSearches(), 0);
  EXPECT_EQ(disk.OpenHandles(), 0);
  // What was set before the fault keeps its new time; nothing after it is set.
  EXPECT_EQ(disk.SetLog(), (std::vector<std::string>{"top/a=" + std::to_string(Dos(2001, 1, 1))}));
}

TEST_F(EngineTest, TheNamedDirectoryIsSetEvenWhenHiddenAndNothingElseWithoutRecurse) {
  disk.AddDir("top", Dos(2020, 1, 1), faHidden | faSysFile);
  disk.AddDir("top/sub", Dos(2020, 1, 1));
  Touch(disk, "top", false, false, At(2011, 3, 4, 10, 0, 3));
  EXPECT_EQ(disk.TimeOf("top"), Dos(2011, 3, 4, 10, 0, 2));
  EXPECT_EQ(disk.TimeOf("top/sub"), Dos(2020, 1, 1));
}

}  // namespace
}  // namespace velmaron
