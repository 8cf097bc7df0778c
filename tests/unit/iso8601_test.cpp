#include <gtest/gtest.h>

#include "platform/iso8601.h"

namespace velmaron {
namespace {

constexpr int kLocal = 9999;  // no offset in the expectation

TEST(Iso8601, FormsOfStandardTools) {
  struct Case {
    const char* text;
    int y, mo, d, h, mi, s, ms, offset;
  };
  const Case cases[] = {
      {"2010-07-15", 2010, 7, 15, 0, 0, 0, 0, kLocal},
      {"  2010-07-15  ", 2010, 7, 15, 0, 0, 0, 0, kLocal},
      {"2010-07-15T13:30", 2010, 7, 15, 13, 30, 0, 0, kLocal},
      {"2010-07-15 13:30:59", 2010, 7, 15, 13, 30, 59, 0, kLocal},
      {"2010-07-15T13:30:05+05:30", 2010, 7, 15, 13, 30, 5, 0, 330},             // date -Iseconds
      {"2010-07-15 13:30:05-03:00", 2010, 7, 15, 13, 30, 5, 0, -180},            // date --rfc-3339
      {"2010-07-15 13:30:05 +0200", 2010, 7, 15, 13, 30, 5, 0, 120},             // git log --date=iso
      {"2010-07-15 13:30:05.987654321 +0000", 2010, 7, 15, 13, 30, 5, 987, 0},   // stat -c %y
      {"2010-07-15T13:30:05,5+01:00", 2010, 7, 15, 13, 30, 5, 500, 60},          // date -Ins
      {"2010-07-15T13:30:05.04Z", 2010, 7, 15, 13, 30, 5, 40, 0},
      {"2010-07-15T13:30z", 2010, 7, 15, 13, 30, 0, 0, 0},
      {"2010-07-15T13:30-0930", 2010, 7, 15, 13, 30, 0, 0, -570},
      {"0001-01-01T00:00:00", 1, 1, 1, 0, 0, 0, 0, kLocal},
      {"9999-12-31 23:59:59.9999", 9999, 12, 31, 23, 59, 59, 999, kLocal},
      {"2008-02-29", 2008, 2, 29, 0, 0, 0, 0, kLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto iso = ReadIso8601(c.text);
    ASSERT_TRUE(iso.has_value());
    EXPECT_EQ((std::vector<int>{iso->Year, iso->Month, iso->Day, iso->Hour, iso->Minute, iso->Second,
                                iso->Millisecond}),
              (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}));
    EXPECT_EQ(iso->OffsetMinutes.value_or(kLocal), c.offset);
  }
}

TEST(Iso8601, OtherTextsAndImpossibleMomentsAreRefused) {
  for (const char* text :
       {"", "2010-07-15T", "2010-7-15", "10-07-15", "+2010-07-15", "0000-01-01", "2010-13-01",
        "2010-02-29", "2010-04-31", "2010-07-15T24:00", "2010-07-15T13:60", "2010-07-15T13:30:60",
        "2010-07-15T13", "2010-07-15T1:30", "2010-07-15T13:30:05.", "2010-07-15T13:30+5:30",
        "2010-07-15T13:30+24:00", "2010-07-15T13:30+05:60", "2010-07-15T13:30 Z", "2010-07-15Z",
        "2010-07-15  13:30", "2010-07-15\t13:30", "2010-07-15T13:30:05 x", "2010-07-15 13:30 +05:30 x",
        "15.07.2010", "2010/07/15", "2010-07-15T13:30:05+05:30:00"}) {
    EXPECT_FALSE(ReadIso8601(text).has_value()) << '"' << text << '"';
  }
}

TEST(Iso8601, UnixSecondsTakeTheOffsetOff) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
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
