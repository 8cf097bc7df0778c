/*
 * Tests MomentAt, which builds a TMoment from an exact instant and a UTC offset in seconds. Local
 * holds the DOS reading, rounded down to an even local second, and Whole holds the instant of that
 * rounded reading. Exact keeps the original instant. Settled, the ordering of TInstant, OffsetText
 * and ReadingSeconds are checked against the same readings.
 */
#include "time/moment.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmaron {
namespace {

constexpr std::int64_t k2010 = 1262304000;  // 2010-01-01 00:00:00 UTC

// The reading is rounded down to its two-second step, and the instant with
// it, on the reading's side: an odd offset moves which instants are odd.
TEST(Moment, TheReadingAndTheInstantAreRoundedDownTogether) {
  struct Case {
    const char* Name;
    TInstant Exact;
    std::int64_t Offset;
    TDosDate Local;
    std::int64_t Whole;
  };
  // Worked cases: at +2h, k2010+1 reads 02:00:01 and rounds to 02:00:00, so Whole is k2010. An
  // offset of one second makes k2010 read 00:00:01, whose even reading belongs to k2010-1. Before
  // 1970, -1 rounds down to -2, not toward zero. 315532799 is one second before 1980-01-01 UTC, so
  // with no offset it has no DOS date.
  const Case cases[] = {
      {"even", {k2010, 0}, 0, PackDosDate(2010, 1, 1, 0, 0, 0), k2010},
      {"odd with nanoseconds", {k2010 + 3, 999'999'999}, 0, PackDosDate(2010, 1, 1, 0, 0, 2), k2010 + 2},
      {"east of UTC", {k2010 + 1, 5}, 2 * 3600, PackDosDate(2010, 1, 1, 2, 0, 0), k2010},
      {"west, the day before",
       {k2010, 0},
       -(3 * 3600 + 30 * 60),
       PackDosDate(2009, 12, 31, 20, 30, 0),
       k2010},
      {"an odd offset", {k2010, 0}, 1, PackDosDate(2010, 1, 1, 0, 0, 0), k2010 - 1},
      {"local 1979", {315532799, 0}, 0, 0, 315532798},
      {"local 1980 while UTC is 1979", {315532799, 0}, 3600, PackDosDate(1980, 1, 1, 0, 59, 58), 315532798},
      {"before 1970", {-1, 0}, 0, 0, -2},
      // Far off, where adding the offset would overflow: no date, the instant kept.
      {"the last second", {INT64_MAX, 0}, 3600, 0, INT64_MAX - 1},
      {"the first second", {INT64_MIN, 0}, -3600, 0, INT64_MIN},
  };
  for (const Case& c : cases) {
    const TMoment m = MomentAt(c.Exact, c.Offset, false);
    EXPECT_EQ(m.Local, c.Local) << c.Name;
    EXPECT_EQ(m.Whole, c.Whole) << c.Name;
    EXPECT_EQ(m.Exact, c.Exact) << c.Name;
    EXPECT_EQ(m.HasDate(), c.Local != 0) << c.Name;
    if (m.HasDate()) {
      EXPECT_EQ(OffsetSeconds(m), c.Offset) << c.Name;
    }
    // What a directory set to it holds: the whole instant, read the same way.
    const TMoment settled = m.Settled();
    EXPECT_EQ(settled.Exact, (TInstant{c.Whole, 0})) << c.Name;
    EXPECT_EQ(MomentAt(settled.Exact, c.Offset, false).Local, m.Local) << c.Name;
  }
}

TEST(Moment, InstantsOrderBySecondsThenNanoseconds) {
  EXPECT_LT((TInstant{10, 999'999'999}), (TInstant{11, 0}));
  EXPECT_LT((TInstant{-1, 5}), (TInstant{0, 0}));
  EXPECT_LT((TInstant{10, 1}), (TInstant{10, 2}));
  EXPECT_EQ((TInstant{10, 2}), (TInstant{10, 2}));
}

TEST(Moment, TheOffsetIsWrittenAsDateWritesIt) {
  struct Case {
    std::int64_t Offset;
    const char* Text;
  };
  for (const Case c : {Case{2 * 3600, "+0200"}, Case{0, "+0000"}, Case{-(3 * 3600 + 30 * 60), "-0330"},
                       Case{10 * 3600 + 30 * 60, "+1030"}, Case{-30 * 60, "-0030"},
                       Case{13 * 3600 + 45 * 60, "+1345"}, Case{-12 * 3600, "-1200"}}) {
    // The text is a sign followed by two digits of hours and two of minutes. Zero takes a plus
    // sign, and half an hour west gives -0030.
    EXPECT_EQ(OffsetText(MomentAt(TInstant{k2010, 0}, c.Offset, true)), c.Text) << c.Offset;
  }
}

TEST(Moment, OnlyARealDateHasAReading) {
  // The reading is counted as UTC seconds, so 2010-01-01 gives k2010, and the last DOS reading,
  // 2107-12-31 23:59:58, gives 4354819198.
  EXPECT_EQ(ReadingSeconds(PackDosDate(2010, 1, 1, 0, 0, 0)), k2010);
  EXPECT_EQ(ReadingSeconds(PackDosDate(2107, 12, 31, 23, 59, 58)), 4354819198);
  // No date (0), February 29 of a year that is not a leap year, and hour 24 all give nullopt.
  for (const TDosDate bad :
       {TDosDate{0}, PackDosDate(2010, 2, 29, 0, 0, 0), PackDosDate(2010, 1, 1, 24, 0, 0)}) {
    EXPECT_EQ(ReadingSeconds(bad), std::nullopt) << std::hex << bad;
  }
}

}  // namespace
}  // namespace velmaron
