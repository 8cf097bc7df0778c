#include <windows.h>

#include "platform/local_moment.h"
#include "platform/win32/file_time.h"

namespace velmaron {
namespace {

// The offset that FileTimeToLocalFileTime applies: the one in force now,
// whatever the date converted.
std::int64_t CurrentBiasSeconds() {
  FILETIME utc, local;
  GetSystemTimeAsFileTime(&utc);
  if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  return (FileTimeTicks(local) - FileTimeTicks(utc)) / kFileTimeTicksPerSecond;
}

}  // namespace

// Counted here rather than through FILETIME, which cannot hold years before 1601.
TMoment MomentOfInstant(TInstant instant) { return MomentAt(instant, CurrentBiasSeconds(), false); }

TMoment MomentOfLocalDate(TDosDate local) {
  FILETIME utc;
  if (local == 0 || !UtcFileTimeOfLocalDate(local, utc)) return TMoment{};
  const TInstant instant = InstantOfFileTime(utc);
  return TMoment{local, instant, instant.Seconds, false};
}

// The system's zone names are long descriptions ("W. Europe Standard Time")
// that no typed time carries; offsets and UTC are read instead.
std::optional<std::int64_t> OffsetOfZoneName(std::int64_t, const std::string&) { return std::nullopt; }

TMoment CurrentMoment() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return MomentOfInstant(InstantOfFileTime(now));
}

}  // namespace velmaron
