/*
 * Checks ReadIso8601 against the timestamp forms that common tools print, and checks that it
 * refuses malformed texts and impossible moments. An accepted text becomes seven date and time
 * fields plus an offset in minutes, which is empty when the text gives none. UnixSecondsOf turns a
 * parsed result into seconds since 1970 UTC by removing that offset.
 */
#include <gtest/gtest.h>

#include "support/dates.h"
#include "timetext/iso8601.h"

namespace velmaron {
namespace {

using testing::Moment;

// value_or maps an empty offset to this sentinel, so a single comparison checks both present and
// absent offsets.
constexpr int kLocal = 9999;  // no offset in the expectation

TEST(Iso8601, FormsOfStandardTools) {
  struct Case {
    const char* Text;
    Moment Expected;
    int Offset = kLocal;
  };
  // Fractions are truncated to milliseconds, not rounded: ".987654321" gives 987, ",5" gives 500
  // and ".04" gives 40. "23:59:59.9999" therefore stays at 999 and does not roll into the year
  // 10000.
  const Case cases[] = {
      {.Text = "2010-07-15", .Expected = {2010, 7, 15}},
      {.Text = "  2010-07-15  ", .Expected = {2010, 7, 15}},
      {.Text = "2010-07-15T13:30", .Expected = {2010, 7, 15, 13, 30}},
      {.Text = "2010-07-15 13:30:59", .Expected = {2010, 7, 15, 13, 30, 59}},
      {.Text = "2010-07-15T13:30:05+05:30",
       .Expected = {2010, 7, 15, 13, 30, 5},
       .Offset = 330},  // date -Iseconds
      {.Text = "2010-07-15 13:30:05-03:00",
       .Expected = {2010, 7, 15, 13, 30, 5},
       .Offset = -180},  // date --rfc-3339
      {.Text = "2010-07-15 13:30:05 +0200",
       .Expected = {2010, 7, 15, 13, 30, 5},
       .Offset = 120},  // git log --date=iso
      {.Text = "2010-07-15 13:30:05.987654321 +0000",
       .Expected = {2010, 7, 15, 13, 30, 5, 987},
       .Offset = 0},  // stat -c %y
      {.Text = "2010-07-15T13:30:05,5+01:00",
       .Expected = {2010, 7, 15, 13, 30, 5, 500},
       .Offset = 60},  // date -Ins
      {.Text = "2010-07-15T13:30:05.04Z", .Expected = {2010, 7, 15, 13, 30, 5, 40}, .Offset = 0},
      {.Text = "2010-07-15T13:30z", .Expected = {2010, 7, 15, 13, 30}, .Offset = 0},
      {.Text = "2010-07-15T13:30-0930", .Expected = {2010, 7, 15, 13, 30}, .Offset = -570},
      {.Text = "0001-01-01T00:00:00", .Expected = {1, 1, 1}},
      {.Text = "9999-12-31 23:59:59.9999", .Expected = {9999, 12, 31, 23, 59, 59, 999}},
      {.Text = "2008-02-29", .Expected = {2008, 2, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto iso = ReadIso8601(c.Text);
    ASSERT_TRUE(iso.has_value());
    const Moment& e = c.Expected;
    // Comparing vectors makes a failure print all seven fields at once.
    EXPECT_EQ((std::vector<int>{iso->Year, iso->Month, iso->Day, iso->Hour, iso->Minute, iso->Second,
                                iso->Millisecond}),
              (std::vector<int>{e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second, e.Millisecond}));
    // The offset keeps its sign and counts minutes: "-0930" is -(9*60+30) = -570.
    EXPECT_EQ(iso->OffsetMinutes.value_or(kLocal), c.Offset);
  }
}

TEST(Iso8601, OtherTextsAndImpossibleMomentsAreRefused) {
  // The refused texts include single-digit fields, year 0000, 29 February in 2010, hour 24, second
  // 60, a doubled blank or a tab between date and time, trailing words, and offsets with seconds
  // or out of range.
  for (const char* text : {"",
                           "2010-07-15T",
                           "2010-7-15",
                           "10-07-15",
                           "+2010-07-15",
                           "0000-01-01",
                           "2010-13-01",
                           "2010-02-29",
                           "2010-04-31",
                           "2010-07-15T24:00",
                           "2010-07-15T13:60",
                           "2010-07-15T13:30:60",
                           "2010-07-15T13",
                           "2010-07-15T1:30",
                           "2010-07-15T13:30:05.",
                           "2010-07-15T13:30+5:30",
                           "2010-07-15T13:30+24:00",
                           "2010-07-15T13:30+05:60",
                           "2010-07-15T13:30Z +00:00",
                           "2010-07-15T13:30Z+01:00",
                           "2010-07-15T13:30 Z",
                           "2010-07-15Z",
                           "2010-07-15  13:30",
                           "2010-07-15\t13:30",
                           "2010-07-15T13:30:05 x",
                           "2010-07-15 13:30 +05:30 x",
                           "15.07.2010",
                           "2010/07/15",
                           "2010-07-15T13:30:05+05:30:00"}) {
    EXPECT_FALSE(ReadIso8601(text).has_value()) << '"' << text << '"';
  }
}

TEST(Iso8601, UnixSecondsTakeTheOffsetOff) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
  // Both 2010 texts name 08:00:05 UTC (13:30:05 minus 5:30, and 02:00:05 plus 6:00), which is
  // 14805 days after 1970 plus 28805 seconds, so 1279180805. Moments before 1970 come out
  // negative.
  for (const Case c : {Case{"1970-01-01T00:00Z", 0}, Case{"2010-07-15T13:30:05+05:30", 1279180805},
                       Case{"2010-07-15T02:00:05-06:00", 1279180805}, Case{"1969-12-31T23:59:59Z", -1},
                       Case{"0001-01-01T00:00Z", -62135596800}}) {
    SCOPED_TRACE(c.text);
    const auto iso = ReadIso8601(c.text);
    ASSERT_TRUE(iso.has_value());
    EXPECT_EQ(UnixSecondsOf(*iso), c.seconds);
  }
}

}  // namespace
}  // namespace velmaron
