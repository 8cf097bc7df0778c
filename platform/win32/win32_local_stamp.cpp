// Instants as local stamps with the platform's own file-time conversion, which
// applies the offset in force now: the same one LocalFileTimeToFileTime takes
// back when a directory is set, so the round trip keeps the instant.
#include <windows.h>

#include <algorithm>

#include "platform/local_stamp.h"

namespace velmaron {

TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds) {
  // File times count 100-nanosecond steps from 1 January 1601.
  constexpr std::int64_t kSecondsFrom1601 = 11644473600;
  constexpr std::int64_t kStepsPerSecond = 10000000;
  if (unixSeconds < -kSecondsFrom1601 || unixSeconds > INT64_MAX / kStepsPerSecond - kSecondsFrom1601) {
    throw EConvertError("Instant out of range");
  }
  const auto steps = static_cast<std::uint64_t>((unixSeconds + kSecondsFrom1601) * kStepsPerSecond);
  FILETIME utc{static_cast<DWORD>(steps & 0xFFFFFFFFu), static_cast<DWORD>(steps >> 32)};
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) {
    throw EConvertError("Instant out of range");
  }
  return CombineDateTime(EncodeDate(fields.wYear, fields.wMonth, fields.wDay),
                         EncodeTime(fields.wHour, fields.wMinute, fields.wSecond,
                                    std::clamp(milliseconds, 0, 999)));
}

}  // namespace velmaron
