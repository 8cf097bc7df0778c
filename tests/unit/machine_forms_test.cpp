// What programs write of a moment whatever the locale (date and %c in the C
// locale, ctime, find's %t, git, RFC 5322 mail dates, EXIF) read to the very
// instant in a locale that writes otherwise; the forms without a year, and
// a twelve-hour time without a marker, refused with their reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/dates.h"
#include "support/format_settings.h"
#include "timetext/date_parse.h"
#include "timetext/typed_time.h"

namespace velmaron {
namespace {

using testing::Moment;
using testing::StampOf;

constexpr int kCurrentYear = 2026;
// 2026-06-03 13:44:57 UTC: 15:44:57 in Berlin, 09:44:57 in New York.
constexpr std::int64_t kAfternoon = 1780494297;
// 2026-10-25 in Berlin: 02:30:09 in summer time, and an hour later in winter time.
constexpr std::int64_t kRepeatedFirst = 1792888209, kRepeatedSecond = kRepeatedFirst + 3600;

// Berlin's names, whatever the date: the reconciling of a name with its date
// is typed_time's own matter, tested beside the zone rules.
std::optional<std::int64_t> BerlinOffsetOf(std::int64_t, const std::string& name) {
  if (name == "CET") return 3600;
  if (name == "CEST") return 7200;
  return std::nullopt;
}

// German names and a day-first numeric form: nothing of the C locale's.
TFormatSettings German() {
  TFormatSettings settings = testing::GermanLike();
  settings.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                              "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  settings.ShortDayNames = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  settings.OwnDateFormat = "%d.%m.%Y";
  settings.OwnTimeFormat = "%H:%M:%S";
  settings.OwnMomentFormats = {"%a %e. %b %H:%M:%S %Z %Y"};
  settings.ZoneNames = {"CET", "CEST"};
  return settings;
}

TEST(MachineForms, EachProducersTextIsItsInstant) {
  struct Case {
    const char* Producer;
    const char* Text;
    std::int64_t Seconds;
    int Millisecond = 0;
  };
  const Case cases[] = {
      {"date, C locale", "Wed Jun  3 15:44:57 CEST 2026", kAfternoon},
      {"date, C locale", "Sun Oct 25 02:30:09 CEST 2026", kRepeatedFirst},
      {"date, C locale", "Sun Oct 25 02:30:09 CET 2026", kRepeatedSecond},
      {"date, C locale, UTC", "Wed Jun  3 13:44:57 UTC 2026", kAfternoon},
      {"git default", "Wed Jun 3 15:44:57 2026 +0200", kAfternoon},
      {"git default, New York", "Wed Jun 3 09:44:57 2026 -0400", kAfternoon},
      {"git default, Kolkata", "Wed Jun 3 19:14:57 2026 +0530", kAfternoon},
      {"date -R", "Wed, 03 Jun 2026 15:44:57 +0200", kAfternoon},
      {"git %cD", "Wed, 3 Jun 2026 09:44:57 -0400", kAfternoon},
      {"mail, obsolete zone", "Wed, 03 Jun 2026 09:44:57 EDT", kAfternoon},
      {"mail, obsolete zone", "03 Jun 2026 06:44:57 pdt", kAfternoon},
      {"mail, GMT and a comment", "Wed, 03 Jun 2026 13:44:57 GMT (UTC)", kAfternoon},
      {"mail, UT, no seconds", "3 Jun 2026 13:44 UT", kAfternoon - 57},
      {"mail, comment", "Wed, 03 Jun 2026 15:44:57 +0200 (CEST)", kAfternoon},
      {"exiftool, phone", "2026:06:03 15:44:57.99+02:00", kAfternoon, 990},
      {"exif, UTC", "2026:06:03 13:44:57Z", kAfternoon},
  };
  const TFormatSettings german = German();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Producer) + ": " + c.Text);
    TypedTime typed;
    ASSERT_NO_THROW(typed = ReadTypedTime(c.Text, german, kCurrentYear, BerlinOffsetOf));
    ASSERT_TRUE(typed.Exact);
    EXPECT_EQ(*typed.Exact, (TInstant{c.Seconds, c.Millisecond * 1'000'000}));
  }
}

// Forms without a zone are a reading of the local clock, fractions cut.
TEST(MachineForms, FormsWithoutAZoneAreLocalReadings) {
  const struct {
    const char* Producer;
    const char* Text;
    Moment Expected;
  } cases[] = {
      {"date +%c, C locale", "Wed Jun  3 15:44:57 2026", {2026, 6, 3, 15, 44, 57}},
      {"python ctime", "Wed Jun  3 09:04:05 2026", {2026, 6, 3, 9, 4, 5}},
      {"find %t", "Wed Jun  3 15:44:57.9876543210 2026", {2026, 6, 3, 15, 44, 57, 987}},
      {"git --date=local", "Wed Jun 3 15:44:57 2026", {2026, 6, 3, 15, 44, 57}},
      {"exiftool", "2026:06:03 15:44:57", {2026, 6, 3, 15, 44, 57}},
      {"exif with a fraction", "2026:06:03 15:44:57.5", {2026, 6, 3, 15, 44, 57, 500}},
      {"typed, a long fraction", "03.06.2026 15:44:57.123456789", {2026, 6, 3, 15, 44, 57, 123}},
  };
  const TFormatSettings german = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Producer) + ": " + c.Text);
    TypedTime typed;
    ASSERT_NO_THROW(typed = ReadTypedTime(c.Text, german, kCurrentYear, BerlinOffsetOf));
    EXPECT_FALSE(typed.Exact);
    EXPECT_EQ(typed.Local, StampOf(c.Expected));
  }
}

// Nothing is guessed: each refusal with the reason the user is told.
TEST(MachineForms, RefusedWithTheirReason) {
  const struct {
    const char* Text;
    const char* Reason;
  } cases[] = {
      {"Jun  3 15:44:57", "no year"},           // syslog
      {"Jun  3 15:44", "no year"},              // ls -l, a recent file
      {"Wed Jun  3 15:44:57 CEST", "no year"},  // date, its year cut off
      {"Thu Jun  3 15:44:57 2026", ""},         // not the date's weekday
      {"Wed, 03 Jun 2026 15:44:57 A", ""},      // a military zone: its offset is unknown
      {"Wed, 03 Jun 2026 15:44:57 XST", ""},    // no zone of the RFC
      {"2026:06:03 15:44:57+02", ""},           // an offset without its minutes
      {"2026:13:03 15:44:57", ""},              // no such month
      {"Wed Jun  3 15:44:57 CEST 2026 x", ""},  // a word the form does not write
  };
  const TFormatSettings german = German();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    try {
      (void)ReadTypedTime(c.Text, german, kCurrentYear, BerlinOffsetOf);
      ADD_FAILURE() << "read";
    } catch (const EConvertError& refused) {
      EXPECT_STREQ(refused.what(), c.Reason);
    }
  }
}

// A locale whose own clock runs to twelve without markers (hy_AM, sm_WS):
// its "03:44:57" is either half of the day.
TEST(TwelveHourWithoutMarkers, AnHourOfEitherHalfIsRefusedAndAnyOtherRead) {
  TFormatSettings samoan = testing::NumericSettings("/", "dd/mm/yyyy");
  samoan.LongTimeFormat = "hh:mm:ss";
  samoan.TimeAMString = samoan.TimePMString = "";
  samoan.UnmarkedTwelveHour = true;
  samoan.OwnDateFormat = "%d/%m/%Y";
  samoan.OwnTimeFormat = "%I:%M:%S %p";
  samoan.OwnMomentFormats = {"%a %d %b %Y %I:%M:%S %p %Z"};
  samoan.ZoneNames = {"CET", "CEST"};
  TFormatSettings marked = samoan;
  marked.TimeAMString = "AM";
  marked.TimePMString = "PM";
  marked.UnmarkedTwelveHour = false;
  const struct {
    const char* Text;
    std::optional<Moment> Expected;  // none: refused for want of a marker
  } cases[] = {
      {"03/06/2026 03:44:57", std::nullopt},             // date '+%x %X' at 15:44 or 03:44
      {"03/06/2026 12:30:00", std::nullopt},             // noon or midnight
      {"03:44", std::nullopt},                           // a time alone
      {"Wed 03 Jun 2026 03:44:57  CEST", std::nullopt},  // date
      {"03/06/2026 15:44:57", Moment{2026, 6, 3, 15, 44, 57}},
      {"03/06/2026 00:30:00", Moment{2026, 6, 3, 0, 30, 0}},
      {"03/06/2026 03:44:57 PM", Moment{2026, 6, 3, 15, 44, 57}},
      {"03/06/2026 03:44:57 am", Moment{2026, 6, 3, 3, 44, 57}},
      {"03/06/2026", Moment{2026, 6, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    if (c.Expected) {
      EXPECT_EQ(ReadStamp(c.Text, samoan, kCurrentYear).Moment, StampOf(*c.Expected));
      continue;
    }
    try {
      (void)ReadStamp(c.Text, samoan, kCurrentYear);
      ADD_FAILURE() << "read";
    } catch (const EConvertError& refused) {
      EXPECT_STREQ(refused.what(), "twelve-hour time without AM or PM");
    }
  }
  // Where the locale has markers, a typed time without one is on the 24-hour clock.
  EXPECT_EQ(ReadStamp("03/06/2026 03:44:57", marked, kCurrentYear).Moment, StampOf({2026, 6, 3, 3, 44, 57}));
}

}  // namespace
}  // namespace velmaron
