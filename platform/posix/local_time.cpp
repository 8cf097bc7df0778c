#include "platform/posix/local_time.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "platform/local_moment.h"

namespace velmaron {
namespace {

constexpr std::time_t kDay = 24 * 60 * 60;

// Nothing for a year that std::chrono::year cannot hold, rather than another year.
std::optional<LocalSeconds> ReadingOf(const std::tm& local) {
  using namespace std::chrono;
  const long long fullYear = static_cast<long long>(local.tm_year) + 1900;
  if (fullYear < static_cast<int>(year::min()) || fullYear > static_cast<int>(year::max()))
    return std::nullopt;
  const sys_days day{year{static_cast<int>(fullYear)} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                     static_cast<unsigned>(local.tm_mday)};
  return static_cast<LocalSeconds>(day.time_since_epoch().count()) * kDay + local.tm_hour * 3600 +
         local.tm_min * 60 + local.tm_sec;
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

// The instants that each offset in force near a reading would give it: every
// instant that shows the reading is among them, and so is the one just past a
// gap that skips it. Nothing where the system knows no offset.
std::array<std::optional<std::time_t>, 3> CandidatesFor(LocalSeconds reading) {
  std::array<std::optional<std::time_t>, 3> candidates;
  const std::array<std::time_t, 3> probes = ProbesAround(static_cast<std::time_t>(reading));
  for (std::size_t i = 0; i < probes.size(); ++i) {
    if (const std::optional<LocalSeconds> offset = OffsetAt(probes[i])) {
      candidates[i] = static_cast<std::time_t>(reading - *offset);
    }
  }
  return candidates;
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
  for (const std::optional<std::time_t> candidate : CandidatesFor(reading)) {
    if (!candidate) continue;
    const std::optional<LocalSeconds> shown = ReadingAt(*candidate);
    if (shown && *shown > reading && (!best || *candidate < *best)) best = candidate;
  }
  return best;
}

}  // namespace

LocalInstants InstantsOfLocalReading(LocalSeconds reading) {
  LocalInstants found;
  for (const std::optional<std::time_t> candidate : CandidatesFor(reading)) {
    if (!candidate || ReadingAt(*candidate) != reading) continue;
    // Kept in ascending order as they come: at most three, mostly one.
    std::size_t at = 0;
    while (at < found.Count && found.At[at] < *candidate) ++at;
    if (at < found.Count && found.At[at] == *candidate) continue;
    for (std::size_t i = found.Count; i > at; --i) found.At[i] = found.At[i - 1];
    found.At[at] = *candidate;
    ++found.Count;
  }
  return found;
}

TMoment MomentOfInstant(TInstant instant) {
  const TMoment noDate{0, instant, instant.Seconds, false};
  if (!NearDosWindow(instant.Seconds)) return noDate;
  const auto seconds = static_cast<std::time_t>(instant.Seconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return noDate;
  // A leap second (60) would not fit the five-bit half-seconds field.
  local.tm_sec = std::min(local.tm_sec, 59);
  const std::optional<LocalSeconds> reading = ReadingOf(local);
  if (!reading) return noDate;
  const LocalSeconds offset = *reading - seconds;
  const bool repeated = !OffsetSteadyAround(seconds, offset) && InstantsOfLocalReading(*reading).Count > 1;
  return MomentAt(instant, offset, repeated);
}

bool LocalDosDateToUtc(TDosDate date, std::time_t& seconds) {
  const std::optional<LocalSeconds> found = ReadingSeconds(date);
  if (!found) return false;
  const LocalSeconds reading = *found;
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

std::optional<std::int64_t> OffsetOfZoneName(std::int64_t reading, const std::string& name) {
  // The probes a day apart see the names in force on both sides of any change
  // near the reading, so a name of either pass of a repeated hour is found.
  for (const std::time_t probe : ProbesAround(static_cast<std::time_t>(reading))) {
    std::tm local{};
    if (localtime_r(&probe, &local) != nullptr && local.tm_zone != nullptr && name == local.tm_zone) {
      return local.tm_gmtoff;
    }
  }
  return std::nullopt;
}

TMoment MomentOfLocalDate(TDosDate local) {
  std::time_t seconds = 0;
  if (!LocalDosDateToUtc(local, seconds)) return TMoment{};
  return MomentOfInstant(TInstant{seconds, 0});
}

}  // namespace velmaron
