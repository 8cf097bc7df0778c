/*
 * Tests the conversions between time stamps and packed DOS dates by checking them against a layout
 * packed by hand. StampToDosDate is checked for rounding and for the 1980 to 2107 window.
 * DosDateToStamp, PackDosDate and StampToDosDate must agree on every field of each case. Invalid
 * fields must make DosDateToStamp throw EConvertError and make UnpackDosDate give no value.
 */
#include "time/dos_date.h"

#include <gtest/gtest.h>

#include "support/dates.h"

namespace velmaron {
namespace {

// A stamp counts days, so one millisecond is 1/86,400,000 of a day; adding 0.6 of it tests
// rounding to the nearest millisecond.
constexpr double OneMillisecond = 1.0 / 86'400'000.0;

using testing::Moment;
using testing::StampOf;

// Packed by hand from the bit layout, independent of PackDosDate.
TDosDate HandPacked(int year, int month, int day, int hour, int minute, int secondField) {
  // Year minus 1980 starts at bit 25, month at bit 21, day at bit 16, hour at bit 11 and minute at
  // bit 5, with halved seconds in the low five bits; for example, HandPacked(1980, 1, 1, 0, 0, 0)
  // is 2097152 + 65536 = 2162688.
  return static_cast<TDosDate>((year - 1980) * (1u << 25) + month * (1u << 21) + day * (1u << 16) +
                               hour * (1u << 11) + minute * (1u << 5) + secondField);
}

// 01.999 plus 0.6 ms rounds to 02.000, giving second field 1; 23:59:59.999 plus 0.6 ms carries
// into the next year. Stamps of 0.0 and MaxStamp give 0.
TEST(StampToDosDate, RoundsToTheMillisecondThenHalvesSecondsDownwards) {
  struct Case {
    const char* Name;
    TStamp Value;
    TDosDate Expected;
  };
  const Case cases[] = {
      {"odd second rounds down", StampOf({2008, 11, 12, 10, 0, 3, 0}), HandPacked(2008, 11, 12, 10, 0, 1)},
      {"even second stays", StampOf({2008, 11, 12, 10, 0, 4, 999}), HandPacked(2008, 11, 12, 10, 0, 2)},
      {"just under an even second", StampOf({2008, 11, 12, 10, 0, 1, 999}) + 0.6 * OneMillisecond,
       HandPacked(2008, 11, 12, 10, 0, 1)},
      {"just under midnight carries to the next day",
       StampOf({2008, 12, 31, 23, 59, 59, 999}) + 0.6 * OneMillisecond, HandPacked(2009, 1, 1, 0, 0, 0)},
      {"first moment", StampOf({1980, 1, 1, 0, 0, 0, 0}), HandPacked(1980, 1, 1, 0, 0, 0)},
      {"last moment", StampOf({2107, 12, 31, 23, 59, 59, 0}), HandPacked(2107, 12, 31, 23, 59, 29)},
      {"1979", StampOf({1979, 12, 31, 23, 59, 59, 0}), 0},
      {"2108", StampOf({2108, 1, 1, 0, 0, 0, 0}), 0},
      {"no timestamp", 0.0, 0},
      {"no timestamp given", MaxStamp, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StampToDosDate(c.Value), c.Expected) << c.Name;
  }
}

// Every second here is even, so halving it loses nothing and the round trip from packed date to
// stamp and back must be exact.
TEST(DosDateToStamp, GivesTheExactMomentOfEveryField) {
  const Moment cases[] = {
      {1980, 1, 1, 0, 0, 0, 0},      {2107, 12, 31, 23, 59, 58, 0}, {2000, 2, 29, 12, 30, 30, 0},
      {2008, 11, 12, 13, 44, 54, 0}, {2024, 7, 15, 1, 2, 2, 0},
  };
  for (const Moment& m : cases) {
    const TDosDate packed = HandPacked(m.Year, m.Month, m.Day, m.Hour, m.Minute, m.Second / 2);
    EXPECT_EQ(DosDateToStamp(packed), StampOf(m)) << m.Year << "-" << m.Month << "-" << m.Day;
    EXPECT_EQ(PackDosDate(m.Year, m.Month, m.Day, m.Hour, m.Minute, m.Second), packed);
    EXPECT_EQ(StampToDosDate(DosDateToStamp(packed)), packed);
  }
}

// All fields of a zero value are zero, so its month 0 and day 0 make it invalid too.
TEST(DosDateToStamp, FieldOutOfRangeRaises) {
  struct Case {
    const char* Name;
    TDosDate Value;
  };
  const Case cases[] = {
      {"zero", 0},
      {"month 0", HandPacked(2008, 0, 12, 10, 0, 0)},
      {"month 13", HandPacked(2008, 13, 12, 10, 0, 0)},
      {"day 0", HandPacked(2008, 11, 0, 10, 0, 0)},
      {"31 November", HandPacked(2008, 11, 31, 10, 0, 0)},
      {"29 February of a common year", HandPacked(2009, 2, 29, 10, 0, 0)},
      {"hour 24", HandPacked(2008, 11, 12, 24, 0, 0)},
      {"minute 60", HandPacked(2008, 11, 12, 10, 60, 0)},
      {"second field 30", HandPacked(2008, 11, 12, 10, 0, 30)},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(DosDateToStamp(c.Value), EConvertError) << c.Name;
    EXPECT_FALSE(UnpackDosDate(c.Value).has_value()) << c.Name;
  }
}

// A year offset of 127 is the largest that packs, so 2107 still packs while 2108 gives 0.
TEST(PackDosDate, YearsOutsideTheWindowGiveZero) {
  EXPECT_EQ(PackDosDate(1979, 12, 31, 23, 59, 58), 0u);
  EXPECT_EQ(PackDosDate(2108, 1, 1, 0, 0, 0), 0u);
  EXPECT_NE(PackDosDate(1980, 1, 1, 0, 0, 0), 0u);
  EXPECT_NE(PackDosDate(2107, 12, 31, 23, 59, 58), 0u);
}

}  // namespace
}  // namespace velmaron
