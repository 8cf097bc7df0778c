/*
 * Tests the conversions between DOS date readings of the local clock and UTC seconds, with the
 * zone set by a ZoneGuard for each fixture or loop pass. Fixed cases check the winter and summer
 * offsets, the rounding of odd seconds down, the 1980 to 2107 range of DOS years, and invalid
 * readings that must be refused without touching the output. ZoneCases lists local times in Berlin
 * and Sydney with every instant that shows them: one, two in a repeated hour, or none in a gap.
 * The same cases check that a typed time gets one fixed instant, however many conversions ran
 * before it.
 */
#include "platform/posix/local_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_moment.h"
#include "support/dates.h"
#include "support/zone_guard.h"

namespace velmaron {
namespace {

using namespace std::chrono;
using testing::DosOf;
using testing::TimeTOf;
using testing::ZoneGuard;

// Runs the test in a fixed zone with summer time.
class BerlinTime : public ::testing::Test {
 private:
  // The guard is a member, so it lives as long as each test object and every TEST_F of this
  // fixture runs with the zone set.
  ZoneGuard zone_{"Europe/Berlin"};
};

// Builds the expected UTC seconds of a date and clock time with no zone applied, from the sys_time
// through TimeTOf.
std::time_t UtcSeconds(year_month_day date, hours h, minutes m = minutes{0}, seconds s = seconds{0}) {
  return TimeTOf(sys_days{date} + h + m + s);
}

TEST_F(BerlinTime, WinterAndSummerUseTheRulesOfThatDate) {
  struct Case {
    const char* Season;
    year_month_day Date;
    hours OffsetFromUtc;
  };
  // Each case is read at 12:30:44 local. In July Berlin is two hours ahead, so 2021-07-15 12:30:44
  // must give 10:30:44 UTC. The 1980 and 2100 dates sit near the ends of the DOS range.
  const Case cases[] = {
      {"winter", 2021y / January / 15, hours{1}},
      {"summer", 2021y / July / 15, hours{2}},
      {"winter of the first year", 1980y / February / 1, hours{1}},
      {"summer far ahead", 2100y / August / 1, hours{2}},
  };
  for (const Case& c : cases) {
    const TDosDate local = DosOf(local_days{c.Date} + 12h + 30min + 44s);
    std::time_t utc = 0;
    ASSERT_TRUE(LocalDosDateToUtc(local, utc)) << c.Season;
    EXPECT_EQ(utc, UtcSeconds(c.Date, hours{12} - c.OffsetFromUtc, minutes{30}, seconds{44})) << c.Season;
    // The UTC result, read back, must give the same reading; 44 is even, so no rounding takes
    // place.
    EXPECT_EQ(MomentOfInstant(TInstant{utc, 0}).Local, local) << c.Season;
  }
}

TEST_F(BerlinTime, UtcToLocalRoundsOddSecondsDownAndKeepsToTheDosYears) {
  struct Case {
    const char* Name;
    std::time_t Utc;
    TDosDate Expected;
  };
  // For example, 11:00:03 UTC in January is 12:00:03 in Berlin, which is stored as 12:00:02
  // because DOS seconds go in steps of two. 22:59:59 UTC on 1979-12-31 is still 1979 locally and
  // gives 0, while 23:30 UTC is already 00:30 on 1980-01-01. At the far end, 23:59:58 on
  // 2107-12-31 is the last reading kept.
  const Case cases[] = {
      {"odd second", UtcSeconds(2021y / January / 15, hours{11}, minutes{0}, seconds{3}),
       PackDosDate(2021, 1, 15, 12, 0, 2)},
      {"local 1979", UtcSeconds(1979y / December / 31, hours{22}, minutes{59}, seconds{59}), 0},
      {"local 1980 while UTC is still 1979", UtcSeconds(1979y / December / 31, hours{23}, minutes{30}),
       PackDosDate(1980, 1, 1, 0, 30, 0)},
      {"local 2107", UtcSeconds(2107y / December / 31, hours{22}, minutes{59}, seconds{58}),
       PackDosDate(2107, 12, 31, 23, 59, 58)},
      {"local 2108 while UTC is still 2107", UtcSeconds(2107y / December / 31, hours{23}, minutes{30}), 0},
      // Times a file system may hold (tmpfs keeps 64 bits): none may come
      // back as a year in range, nor overflow on the way.
      {"year 67536, which a 16-bit year wraps to 2000", 2069076223872, 0},
      {"past year 2^31", std::time_t{(2147483648LL + 100 - 1970) * 31556952}, 0},
      {"before year -2^31", std::time_t{-(2147483648LL + 100) * 31556952}, 0},
      {"the last second", std::numeric_limits<std::time_t>::max(), 0},
      {"the first second", std::numeric_limits<std::time_t>::min(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MomentOfInstant(TInstant{c.Utc, 0}).Local, c.Expected) << c.Name;
  }
}

TEST_F(BerlinTime, LocalToUtcRejectsNoDateAndFieldsOutOfRange) {
  const TDosDate valid = PackDosDate(2021, 1, 15, 12, 0, 0);
  // Each entry except the leap day puts one field of a valid reading out of range, using the bit
  // positions the masks show: month from bit 21, day from 16, hour from 11, minute from 5, halved
  // seconds in the low five bits.
  const TDosDate cases[] = {
      0,
      valid | (15u << 21),     // month 15
      (valid & ~(31u << 16)),  // day 0
      valid | (24u << 11),     // hour 24
      valid | (60u << 5),      // minute 60
      valid | 30u,             // 60 seconds
      PackDosDate(2021, 2, 29, 12, 0, 0),
  };
  for (TDosDate date : cases) {
    // The sentinel shows that a refused reading leaves the output as it was.
    std::time_t utc = 12345;
    EXPECT_FALSE(LocalDosDateToUtc(date, utc)) << std::hex << date;
    EXPECT_EQ(utc, 12345) << "left as it was";
  }
}

// One local time in a zone and every instant that shows it. Sydney's summer
// time ends in April and begins in October, the other way round from Berlin's.
struct ZoneCase {
  const char* Name;
  const char* Zone;
  local_seconds Local;
  // Each UTC instant whose local reading is Local: two in a repeated hour, none in a gap.
  std::vector<sys_seconds> Instants;  // ascending
  // In a repeated hour this is the earlier instant; in a gap the reading moves forward by the gap.
  // For example, Berlin's skipped 2026-03-29 02:30 becomes 01:30 UTC, which reads 03:30 summer
  // time.
  sys_seconds Chosen;                 // what a typed local time becomes
};

// Sydney's repeat: local 2026-04-05 02:30 is 15:30 UTC on April 4 at +11 and 16:30 UTC at +10.
std::vector<ZoneCase> ZoneCases() {
  return {
      {"Berlin winter",
       "Europe/Berlin",
       local_days{2026y / January / 15} + 12h,
       {sys_days{2026y / January / 15} + 11h},
       sys_days{2026y / January / 15} + 11h},
      {"Berlin summer",
       "Europe/Berlin",
       local_days{2026y / July / 15} + 12h,
       {sys_days{2026y / July / 15} + 10h},
       sys_days{2026y / July / 15} + 10h},
      {"Berlin repeated hour",
       "Europe/Berlin",
       local_days{2026y / October / 25} + 2h + 30min,
       {sys_days{2026y / October / 25} + 30min, sys_days{2026y / October / 25} + 1h + 30min},
       sys_days{2026y / October / 25} + 30min},
      {"Berlin last even second before the repeat ends",
       "Europe/Berlin",
       local_days{2007y / October / 28} + 2h + 59min + 58s,
       {sys_days{2007y / October / 28} + 59min + 58s, sys_days{2007y / October / 28} + 1h + 59min + 58s},
       sys_days{2007y / October / 28} + 59min + 58s},
      {"Berlin end of the repeat",
       "Europe/Berlin",
       local_days{2026y / October / 25} + 3h,
       {sys_days{2026y / October / 25} + 2h},
       sys_days{2026y / October / 25} + 2h},
      {"Berlin gap: forward by the gap",
       "Europe/Berlin",
       local_days{2026y / March / 29} + 2h + 30min,
       {},
       sys_days{2026y / March / 29} + 1h + 30min},
      {"Sydney summer",
       "Australia/Sydney",
       local_days{2026y / January / 15} + 12h,
       {sys_days{2026y / January / 15} + 1h},
       sys_days{2026y / January / 15} + 1h},
      {"Sydney winter",
       "Australia/Sydney",
       local_days{2026y / July / 15} + 12h,
       {sys_days{2026y / July / 15} + 2h},
       sys_days{2026y / July / 15} + 2h},
      {"Sydney repeated hour",
       "Australia/Sydney",
       local_days{2026y / April / 5} + 2h + 30min,
       {sys_days{2026y / April / 4} + 15h + 30min, sys_days{2026y / April / 4} + 16h + 30min},
       sys_days{2026y / April / 4} + 15h + 30min},
      {"Sydney gap: forward by the gap",
       "Australia/Sydney",
       local_days{2026y / October / 4} + 2h + 30min,
       {},
       sys_days{2026y / October / 3} + 16h + 30min},
  };
}

TEST(LocalTimeInZones, EveryInstantOfALocalTimeAndEachInstantsOwnLocalTime) {
  for (const ZoneCase& c : ZoneCases()) {
    ZoneGuard zone(c.Zone);
    // The local reading is passed as seconds counted on the local calendar; only the first Count
    // entries of At are filled.
    const LocalInstants found = InstantsOfLocalReading(c.Local.time_since_epoch().count());
    ASSERT_EQ(found.Count, c.Instants.size()) << c.Name;
    for (std::size_t i = 0; i < found.Count; ++i) {
      EXPECT_EQ(found.At[i], TimeTOf(c.Instants[i])) << c.Name << " instant " << i;
      // One second and five nanoseconds past an even instant: Whole must round down to that
      // instant, while Exact keeps the odd one.
      const TMoment moment = MomentOfInstant(TInstant{TimeTOf(c.Instants[i]) + 1, 5});  // odd: rounds down
      EXPECT_EQ(moment.Local, DosOf(c.Local)) << c.Name;
      EXPECT_EQ(moment.Repeated, c.Instants.size() == 2) << c.Name;
      EXPECT_EQ(moment.Whole, TimeTOf(c.Instants[i])) << c.Name;
      EXPECT_EQ(moment.Exact, (TInstant{TimeTOf(c.Instants[i]) + 1, 5})) << c.Name;
    }
  }
}

// mktime read the repeated hour by what its previous call had seen; here the
// reading must not change whatever was converted just before.
TEST(LocalTimeInZones, ATypedTimeHasOneReadingWhateverCameBefore) {
  for (const ZoneCase& c : ZoneCases()) {
    ZoneGuard zone(c.Zone);
    const local_days day = floor<days>(c.Local);
    // The conversions before come 100 days earlier, 100 days later, and at the same time, so any
    // offset left over from the call before would change the result.
    const local_seconds befores[] = {day - days{100} + 12h, day + days{100} + 12h, c.Local};
    for (const local_seconds before : befores) {
      std::time_t ignored = 0;
      ASSERT_TRUE(LocalDosDateToUtc(DosOf(before), ignored));
      // The results are discarded; the calls only run the reading of each instant before the typed
      // time is converted.
      for (const sys_seconds instant : c.Instants) MomentOfInstant(TInstant{TimeTOf(instant), 0});
      std::time_t utc = 0;
      ASSERT_TRUE(LocalDosDateToUtc(DosOf(c.Local), utc)) << c.Name;
      EXPECT_EQ(utc, TimeTOf(c.Chosen)) << c.Name << " after " << before.time_since_epoch().count();
      // The moment of a typed time is that instant, read back as the clock shows it.
      const TMoment typed = MomentOfLocalDate(DosOf(c.Local));
      EXPECT_EQ(typed.Whole, TimeTOf(c.Chosen)) << c.Name;
      EXPECT_EQ(typed.Exact, (TInstant{TimeTOf(c.Chosen), 0})) << c.Name;
      // In the gap, Local is the reading the chosen instant shows, which differs from the typed
      // one.
      EXPECT_EQ(typed.Local, MomentOfInstant(TInstant{TimeTOf(c.Chosen), 0}).Local) << c.Name;
      EXPECT_EQ(typed.Repeated, c.Instants.size() == 2) << c.Name;
    }
  }
}

// A time the clock skips becomes the reading it is moved to: what the run
// sets and what a listing shows are one and the same.
TEST(LocalTimeInZones, ATypedTimeInTheGapReadsAsTheTimeItIsMovedTo) {
  ZoneGuard zone("Europe/Berlin");
  // The clock skips 02:30 on 2007-03-25 in Berlin, so the time moves to 03:30 summer time, which
  // is 01:30 UTC.
  const TMoment moved = MomentOfLocalDate(PackDosDate(2007, 3, 25, 2, 30, 0));
  EXPECT_EQ(moved.Local, PackDosDate(2007, 3, 25, 3, 30, 0));
  EXPECT_EQ(moved.Whole, TimeTOf(sys_days{2007y / March / 25} + 1h + 30min));
  EXPECT_EQ(OffsetText(moved), "+0200");
  EXPECT_FALSE(moved.Repeated);
}

}  // namespace
}  // namespace velmaron
