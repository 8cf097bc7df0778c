// A zone word after a time decides the instant: the local zone's names stand
// for the offsets they have at that date, so they pick a pass of a repeated
// hour; a name the zone does not go by then is refused, never dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "front/typed_stamp.h"
#include "support/format_settings.h"
#include "support/zone_guard.h"

namespace velmaron {
namespace {

using namespace std::chrono;
using testing::ZoneGuard;

constexpr int CurrentYear = 2026;

std::int64_t Utc(int y, unsigned m, unsigned d, int hour, int minute, int second = 0) {
  return (sys_days{year{y} / m / d} + hours{hour} + minutes{minute} + seconds{second})
      .time_since_epoch()
      .count();
}

TFormatSettings Named(TFormatSettings settings, std::vector<std::string> zoneNames) {
  settings.ZoneNames = std::move(zoneNames);
  return settings;
}

TFormatSettings EnglishLike() {
  TFormatSettings s = testing::NumericSettings("/", "mm/dd/yyyy");
  s.LongTimeFormat = "hh:mm:ss AMPM";
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  return s;
}

struct Case {
  const char* Zone;
  const char* Text;
  std::optional<std::int64_t> Expected;  // none: refused
};

TEST(ZoneWords, NameTheInstantInEitherPassOfTheHourAndAtEveryOtherTime) {
  const TFormatSettings german = Named(testing::GermanLike(), {"CET", "CEST"});
  const TFormatSettings english = Named(EnglishLike(), {"EST", "EDT"});
  const Case cases[] = {
      // The hour that repeats when summer time ends: the word picks the pass;
      // without one it is the earlier, as always.
      {"Europe/Berlin", "25.10.2026 02:30:00 CEST", Utc(2026, 10, 25, 0, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00 CET", Utc(2026, 10, 25, 1, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00 cet", Utc(2026, 10, 25, 1, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00", Utc(2026, 10, 25, 0, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00 +0100", Utc(2026, 10, 25, 1, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00 +01:00", Utc(2026, 10, 25, 1, 30)},
      {"Europe/Berlin", "25.10.2026 02:30:00 CET +0100", Utc(2026, 10, 25, 1, 30)},
      {"America/New_York", "11/01/2026 01:30:00 AM EDT", Utc(2026, 11, 1, 5, 30)},
      {"America/New_York", "11/01/2026 01:30:00 AM EST", Utc(2026, 11, 1, 6, 30)},
      // The spring gap: 02:30 CET is the instant an hour after 01:30 CET.
      {"Europe/Berlin", "29.03.2026 02:30:00 CET", Utc(2026, 3, 29, 1, 30)},
      // Ordinary times, and the universal names in any zone.
      {"Europe/Berlin", "12.11.2026 13:44:55 CET", Utc(2026, 11, 12, 12, 44, 55)},
      {"Europe/Berlin", "12.07.2026 13:44:55 CEST", Utc(2026, 7, 12, 11, 44, 55)},
      {"Europe/Berlin", "12.07.2026 13:44:55 UTC", Utc(2026, 7, 12, 13, 44, 55)},
      {"Europe/Berlin", "12.07.2026 13:44:55 gmt", Utc(2026, 7, 12, 13, 44, 55)},
      {"Europe/Berlin", "12.07.2026 13:44:55Z", Utc(2026, 7, 12, 13, 44, 55)},
      {"Europe/Berlin", "12.07.2026 13:44:55 -0330", Utc(2026, 7, 12, 17, 14, 55)},
      // A name not in force at that date, and words that disagree.
      {"Europe/Berlin", "12.07.2026 13:44:55 CET", std::nullopt},
      {"Europe/Berlin", "12.11.2026 13:44:55 CEST", std::nullopt},
      {"Europe/Berlin", "25.10.2026 02:30:00 CET +0200", std::nullopt},
      {"Europe/Berlin", "25.10.2026 02:30:00 CET CEST", std::nullopt},
      {"Europe/Berlin", "12.07.2026 13:44:55 +0100 +0200", std::nullopt},
      {"Europe/Berlin", "12.07.2026 13:44:55 +2500", std::nullopt},
      {"Europe/Berlin", "12.07.2026 13:44:55 UTCX", std::nullopt},
  };
  for (const Case& c : cases) {
    ZoneGuard zone(c.Zone);
    const TFormatSettings& settings = std::string(c.Zone) == "Europe/Berlin" ? german : english;
    try {
      const std::optional<TMoment> moment = ReadTypedMoment(c.Text, settings, CurrentYear, MomentSources{});
      ASSERT_TRUE(moment.has_value()) << c.Text;
      EXPECT_EQ(c.Expected, moment->Exact.Seconds) << c.Text;
    } catch (const EConvertError&) {
      EXPECT_FALSE(c.Expected.has_value()) << c.Text << " is refused";
    }
  }
}

// In a zone without summer time its one name is read all year.
TEST(ZoneWords, AZoneWithoutSummerTime) {
  ZoneGuard zone("Asia/Tokyo");
  const TFormatSettings settings = Named(testing::GermanLike(), {"JST"});
  for (const auto& [text, expected] : {std::pair{"12.07.2026 13:44:55 JST", Utc(2026, 7, 12, 4, 44, 55)},
                                       std::pair{"12.11.2026 13:44:55 JST", Utc(2026, 11, 12, 4, 44, 55)}}) {
    EXPECT_EQ(ReadTypedMoment(text, settings, CurrentYear, MomentSources{})->Exact.Seconds, expected) << text;
  }
  EXPECT_THROW(ReadTypedMoment("12.07.2026 13:44:55 CET", settings, CurrentYear, MomentSources{}),
               EConvertError);
}

}  // namespace
}  // namespace velmaron
