/*
 * Turns the tests' written-down dates into the engine's types: calendar fields into a stamp,
 * fields or a local reading into a packed DOS date, a system-clock instant into time_t, and a day
 * into a clock fixed at one instant.
 */
#include "support/dates.h"

namespace velmaron::testing {

using namespace std::chrono;

TStamp StampOf(const Moment& m) {
  const TStamp time = EncodeTime(m.Hour, m.Minute, m.Second, m.Millisecond);
  return m.Year == 0 ? time : CombineDateTime(EncodeDate(m.Year, m.Month, m.Day), time);
}

TDosDate Dos(int year, int month, int day, int hour, int minute, int second) {
  return PackDosDate(year, month, day, hour, minute, second);
}

TDosDate DosOf(local_seconds reading) {
  // The reading is split at its own midnight with no zone applied: 2008-11-12 13:44:55 gives the
  // day 2008-11-12 and the time 13:44:55, which are packed as they stand.
  const local_days day = floor<days>(reading);
  const year_month_day date{day};
  const hh_mm_ss time{reading - day};
  return PackDosDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                     static_cast<int>(static_cast<unsigned>(date.day())),
                     static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                     static_cast<int>(time.seconds().count()));
}

std::time_t TimeTOf(sys_seconds instant) {
  return static_cast<std::time_t>(instant.time_since_epoch().count());
}

std::function<TMoment()> ClockAt(int year, int month, int day) {
  const sys_seconds noon = sys_days{std::chrono::year{year} / month / day} + hours{12};
  // Each call of the clock returns a moment built from the same noon instant, with no fraction of
  // a second.
  return [noon] { return MomentAt(TInstant{noon.time_since_epoch().count(), 0}, 0, false); };
}

}  // namespace velmaron::testing
