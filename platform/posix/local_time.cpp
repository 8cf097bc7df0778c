#include "platform/posix/local_time.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "platform/local_stamp.h"

namespace velmaron {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

LocalSeconds ReadingOf(const std::tm& local) {
  using namespace std::chrono;
  const sys_days day{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                     static_cast<unsigned>(local.tm_mday)};
  return static_cast<LocalSeconds>(day.time_since_epoch().count()) * kDay + local.tm_hour * 3600 +
         local.tm_min * 60 + local.tm_sec;
}

LocalSeconds ReadingOf(const TStampFields& fields) {
  std::tm local{};
  local.tm_year = fields.Year - 1900;
  local.tm_mon = fields.Month - 1;
  local.tm_mday = fields.Day;
  local.tm_hour = fields.Hour;
  local.tm_min = fields.Minute;
  local.tm_sec = fields.Second;
  return ReadingOf(local);
}

std::optional<LocalSeconds> ReadingAt(std::time_t instant) {
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return std::nullopt;
  return ReadingOf(local);
}

std::optional<LocalSeconds> OffsetAt(std::time_t instant) {
  const std::optional<LocalSeconds> reading = ReadingAt(instant);
  if (!reading) return std::nullopt;
  return *reading - instant;
}

// Every change of offset near a reading lies within a day of it, so the
// offsets a day before, at and a day after cover both sides of it, even the
// change by a whole day that some Pacific zones have made.
std::array<std::time_t, 3> ProbesAround(std::time_t instant) {
  return {instant - kDay, instant, instant + kDay};
}

// One change of offset per two days at most: with the same offset a day on
// either side, no other instant can show the same local time.
bool OffsetSteadyAround(std::time_t instant, LocalSeconds offset) {
  return OffsetAt(instant - kDay) == offset && OffsetAt(instant + kDay) == offset;
}

// A reading that the clock skips: the offset in force before the gap carries
// it past the gap, so the time moves forward by the gap's length.
std::optional<std::time_t> InstantAfterGap(LocalSeconds reading) {
  std::optional<std::time_t> best;
  for (const std::time_t probe : ProbesAround(static_cast<std::time_t>(reading))) {
    const std::optional<LocalSeconds> offset = OffsetAt(probe);
    if (!offset) continue;
    const std::time_t candidate = static_cast<std::time_t>(reading - *offset);
    const std::optional<LocalSeconds> shown = ReadingAt(candidate);
    if (shown && *shown > reading && (!best || candidate < *best)) best = candidate;
  }
  return best;
}

std::map<TDosDate, std::time_t>& RememberedInstants() {
  static std::map<TDosDate, std::time_t> instants;
  return instants;
}

}  // namespace

LocalInstants InstantsOfLocalReading(LocalSeconds reading) {
  LocalInstants found;
  for (const std::time_t probe : ProbesAround(static_cast<std::time_t>(reading))) {
    const std::optional<LocalSeconds> offset = OffsetAt(probe);
    if (!offset) continue;
    const std::time_t candidate = static_cast<std::time_t>(reading - *offset);
    if (ReadingAt(candidate) != reading) continue;
    // Kept in ascending order as they come: at most three, mostly one.
    std::size_t at = 0;
    while (at < found.Count && found.At[at] < candidate) ++at;
    if (at < found.Count && found.At[at] == candidate) continue;
    for (std::size_t i = found.Count; i > at; --i) found.At[i] = found.At[i - 1];
    found.At[at] = candidate;
    ++found.Count;
  }
  return found;
}

LocalDosReading ReadLocalDosDate(std::time_t seconds) {
  std::tm local{};
  LocalDosReading result;
  if (localtime_r(&seconds, &local) == nullptr) return result;
  // A leap second (60) would not fit the five-bit half-seconds field.
  const int second = std::min(local.tm_sec, 59);
  result.Date = PackDosDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, second);
  if (result.Date == 0) return result;
  result.Instant = seconds - (second % 2);
  const LocalSeconds reading = ReadingOf(local);
  result.Repeated = !OffsetSteadyAround(seconds, reading - seconds) &&
                    InstantsOfLocalReading(reading).Count > 1;
  return result;
}

TDosDate UtcToLocalDosDate(std::time_t seconds) { return ReadLocalDosDate(seconds).Date; }

bool LocalDosDateToUtc(TDosDate date, std::time_t& seconds) {
  const std::optional<TStampFields> fields = UnpackDosDate(date);
  if (!fields) return false;
  const LocalSeconds reading = ReadingOf(*fields);
  const LocalInstants instants = InstantsOfLocalReading(reading);
  if (instants.Count > 0) {
    seconds = instants.At[0];
    return true;
  }
  const std::optional<std::time_t> moved = InstantAfterGap(reading);
  if (!moved) return false;
  seconds = *moved;
  return true;
}

std::optional<std::time_t> RememberedInstant(TDosDate date) {
  const auto& instants = RememberedInstants();
  const auto found = instants.find(date);
  if (found == instants.end()) return std::nullopt;
  return found->second;
}

TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) throw EConvertError("Instant out of range");
  const LocalDosReading reading = ReadLocalDosDate(seconds);
  if (reading.Repeated) RememberedInstants()[reading.Date] = reading.Instant;
  return CombineDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                                    std::clamp(milliseconds, 0, 999)));
}

}  // namespace velmaron
