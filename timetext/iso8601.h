// The ISO 8601 forms that standard tools write (date -Iseconds, date
// --rfc-3339, stat -c %y, git log --date=iso), read alike in every locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmaron {

struct IsoTimestamp {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
  std::optional<int> OffsetMinutes;  // east of UTC; none means local time
};

// YYYY-MM-DD, optionally followed by "T" or a blank and hh:mm[:ss[.fraction]]
// (fraction of any length, "," also, cut to milliseconds) and an offset "Z",
// "+hh:mm" or "+hhmm" (or "-"), a blank allowed before the sign. Blanks may
// surround the whole. Nothing for any other text or an impossible date or time.
std::optional<IsoTimestamp> ReadIso8601(std::string_view text);

// The seconds since 1970-01-01 00:00 UTC of a timestamp that has an offset.
std::int64_t UnixSecondsOf(const IsoTimestamp& stamp);

}  // namespace velmaron
