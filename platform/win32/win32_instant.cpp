#include <windows.h>

#include <chrono>

#include "platform/local_stamp.h"

namespace velmaron {
namespace {

// The offset that FileTimeToLocalFileTime applies: the one in force now,
// whatever the date converted.
std::int64_t CurrentBiasSeconds() {
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  const auto ticks = [](const FILETIME& t) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(local) - ticks(utc)) / 10'000'000;
}

}  // namespace

TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds) {
  using namespace std::chrono;
  // Counted here rather than through FILETIME, which cannot hold years before 1601.
  const sys_seconds local{seconds{unixSeconds + CurrentBiasSeconds()}};
  const sys_days day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{local - day};
  return CombineDateTime(EncodeDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                                    static_cast<int>(static_cast<unsigned>(date.day()))),
                         EncodeTime(static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                                    static_cast<int>(time.seconds().count()), milliseconds));
}

}  // namespace velmaron
