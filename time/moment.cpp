#include "time/moment.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace velmaron {
namespace {

constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
// The readings a DOS date can hold: 1980-01-01 00:00 up to 2108-01-01 00:00.
constexpr std::int64_t kFirstDosReading = 315'532'800;
constexpr std::int64_t kEndOfDosReadings = 4'354'819'200;

// Floor division: readings before 1970 still fall on the day they belong to.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
  const std::int64_t quotient = value / by;
  return quotient - ((value % by) < 0 ? 1 : 0);
}

// Checked before any calendar arithmetic, which a file time far off in
// either direction would overflow.
TDosDate DosDateOfReading(std::int64_t reading) {
  using namespace std::chrono;
  if (reading < kFirstDosReading || reading >= kEndOfDosReadings) return 0;
  const std::int64_t day = FloorDiv(reading, kDaySeconds);
  const std::int64_t second = reading - day * kDaySeconds;
  const year_month_day date{sys_days{days{day}}};
  return PackDosDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                     static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(second / 3600),
                     static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
}

}  // namespace

// Two days either side: no zone has been more than a day off UTC.
bool NearDosWindow(std::int64_t seconds) {
  return seconds >= kFirstDosReading - 2 * kDaySeconds && seconds < kEndOfDosReadings + 2 * kDaySeconds;
}

bool WellInsideDosWindow(std::int64_t seconds) {
  return seconds >= kFirstDosReading + 2 * kDaySeconds && seconds < kEndOfDosReadings - 2 * kDaySeconds;
}

TMoment MomentAt(TInstant exact, std::int64_t offsetSeconds, bool repeated) {
  // The reading's parity from the parts' (offsets are a day at most, but a
  // file time far off would overflow the sum).
  const std::int64_t oddSecond = (exact.Seconds ^ offsetSeconds) & 1;
  const TDosDate local = NearDosWindow(exact.Seconds) ? DosDateOfReading(exact.Seconds + offsetSeconds) : 0;
  return TMoment{local, exact, exact.Seconds - oddSecond, repeated};
}

std::optional<std::int64_t> ReadingSeconds(TDosDate date) {
  using namespace std::chrono;
  const std::optional<TStampFields> f = UnpackDosDate(date);
  if (!f) return std::nullopt;
  const sys_days day{year{f->Year} / month{static_cast<unsigned>(f->Month)} / static_cast<unsigned>(f->Day)};
  return static_cast<std::int64_t>(day.time_since_epoch().count()) * kDaySeconds + f->Hour * 3600 +
         f->Minute * 60 + f->Second;
}

std::int64_t OffsetSeconds(const TMoment& moment) {
  return ReadingSeconds(moment.Local).value_or(moment.Whole) - moment.Whole;
}

std::string OffsetText(const TMoment& moment) {
  const std::int64_t offset = OffsetSeconds(moment);
  const std::int64_t minutes = std::llabs(offset) / 60;
  const int hhmm = static_cast<int>(minutes / 60 * 100 + minutes % 60);
  std::string text = std::to_string(hhmm);
  text.insert(0, 4 - std::min<std::size_t>(4, text.size()), '0');
  return (offset < 0 ? "-" : "+") + text;
}

}  // namespace velmaron
