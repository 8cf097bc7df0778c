// FILETIME (100-nanosecond ticks since 1601) and the program's instants
// (seconds since 1970) in both directions, and local DOS dates made UTC.
#pragma once

#include <windows.h>

#include <cstdint>

#include "time/moment.h"

namespace velmaron {

inline constexpr std::int64_t kFileTimeTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;

inline std::int64_t FileTimeTicks(const FILETIME& t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

inline TInstant InstantOfFileTime(const FILETIME& t) {
  const std::int64_t ticks = FileTimeTicks(t);
  return TInstant{ticks / kFileTimeTicksPerSecond - kSecondsFrom1601To1970,
                  static_cast<std::int32_t>(ticks % kFileTimeTicksPerSecond * 100)};
}

// The UTC file time of a local DOS date, as the system's own calls make it:
// with the offset in force now. False for a date they refuse.
inline bool UtcFileTimeOfLocalDate(TDosDate local, FILETIME& utc) {
  FILETIME localTime;
  return DosDateTimeToFileTime(static_cast<WORD>(local >> 16), static_cast<WORD>(local & 0xFFFF),
                               &localTime) &&
         LocalFileTimeToFileTime(&localTime, &utc);
}

inline FILETIME FileTimeOfSeconds(std::int64_t seconds) {
  const auto ticks = static_cast<std::uint64_t>((seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond);
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The file time of an instant, to the 100 nanoseconds a file time counts.
inline FILETIME FileTimeOfInstant(const TInstant& instant) {
  const auto ticks = static_cast<std::uint64_t>(
      (instant.Seconds + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond + instant.Nanoseconds / 100);
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace velmaron
