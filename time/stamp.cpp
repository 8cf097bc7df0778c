/*
 * Maps TStamp day numbers to and from calendar fields through std::chrono. EncodeDate counts days
 * from the 1899 epoch, and EncodeTime gives the day fraction. CombineDateTime joins the two,
 * subtracting the time for negative days. SplitRounded is the shared way back: it splits a stamp
 * into whole days and rounded milliseconds for DecodeStamp and RoundToMillisecond.
 */
#include "time/stamp.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace velmaron {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr std::int64_t MillisecondsPerDay = 86'400'000;
// Day 0 of a stamp is 30 December 1899; the chrono clocks count from 1970.
constexpr sys_days StampEpoch = sys_days{std::chrono::year{1899} / 12 / 30};
// Beyond any year the chrono calendar can hold; keeps the casts defined.
constexpr double LargestDecodableDay = 11'000'000.0;

// A moment as a whole day number and the milliseconds into that day.
struct DayAndTime {
  std::int64_t Day = 0;
  std::int64_t Millisecond = 0;
};

// For -1.25 this gives day -1 and 21,600,000 ms. A fraction that rounds up to a full day moves to
// the next day with 0 ms, so Millisecond always stays below 86,400,000.
DayAndTime SplitRounded(TStamp value) {
  if (!std::isfinite(value) || std::fabs(value) > LargestDecodableDay) {
    throw EConvertError("Invalid date value");
  }
  const double whole = std::trunc(value);
  // Before 1899 the fraction still counts forwards from the start of the day.
  const double fraction = std::fabs(value - whole);
  DayAndTime result{static_cast<std::int64_t>(whole),
                    std::llround(fraction * static_cast<double>(MillisecondsPerDay))};
  if (result.Millisecond >= MillisecondsPerDay) {
    result.Millisecond -= MillisecondsPerDay;
    ++result.Day;
  }
  return result;
}

// Inverse of SplitRounded: CombineDateTime subtracts the time for a negative day, so day -1 with
// 21,600,000 ms comes back as -1.25.
TStamp JoinDayAndTime(const DayAndTime& parts) {
  const double day = static_cast<double>(parts.Day);
  const double time = static_cast<double>(parts.Millisecond) / static_cast<double>(MillisecondsPerDay);
  return CombineDateTime(day, time);
}

}  // namespace

bool IsValidDate(int year, int month, int day) {
  // Checked before the casts, which would wrap a negative month or day.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // ok() refuses days past the end of the month, so 29 February 1900 fails while 29 February 2000
  // passes.
  return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

TStamp EncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) throw EConvertError("Invalid argument to date encode");
  const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                            std::chrono::day{static_cast<unsigned>(day)}};
  // 30 December 1899 gives 0, and 1 January 1900 gives 2.
  return static_cast<TStamp>((sys_days{date} - StampEpoch).count());
}

TStamp EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
      millisecond >= 1000) {
    throw EConvertError("Invalid argument to time encode");
  }
  const std::int64_t total = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  return static_cast<TStamp>(total) / static_cast<TStamp>(MillisecondsPerDay);
}

// Date 0 counts as non-negative, so 0 and 0.5 join to noon on 30 December 1899.
TStamp CombineDateTime(TStamp date, TStamp time) { return date >= 0 ? date + time : date - time; }

TStamp RoundToMillisecond(TStamp value) { return JoinDayAndTime(SplitRounded(value)); }

TStampFields DecodeStamp(TStamp value) {
  const DayAndTime parts = SplitRounded(value);
  const sys_days day = StampEpoch + days{parts.Day};
  const year_month_day date{day};

  TStampFields fields;
  fields.Year = static_cast<int>(date.year());
  fields.Month = static_cast<int>(static_cast<unsigned>(date.month()));
  fields.Day = static_cast<int>(static_cast<unsigned>(date.day()));
  // c_encoding counts Sunday as 0, hence the +1; stamp 0, a Saturday, gives 7.
  fields.DayOfWeek = static_cast<int>(std::chrono::weekday{day}.c_encoding()) + 1;

  std::int64_t rest = parts.Millisecond;
  fields.Millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  fields.Second = static_cast<int>(rest % 60);
  rest /= 60;
  fields.Minute = static_cast<int>(rest % 60);
  // The milliseconds are below one day, so Hour stays within 0..23.
  fields.Hour = static_cast<int>(rest / 60);
  return fields;
}

}  // namespace velmaron
