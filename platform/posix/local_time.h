// Local-time conversions between file times (UTC) and DOS dates, each with the
// time-zone rules in force at that very date. mktime is never used: its reading
// of a repeated hour depends on what its previous call saw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "time/dos_date.h"

namespace velmaron {

// A local clock reading, counted in seconds as if the zone were UTC.
using LocalSeconds = std::int64_t;

// The instants at which the local clock shows `reading`, ascending: one as a
// rule, two in the hour that repeats when summer time ends, none in the hour
// that is skipped when it begins.
struct LocalInstants {
  std::size_t Count = 0;
  std::array<std::time_t, 3> At{};
};
LocalInstants InstantsOfLocalReading(LocalSeconds reading);

// The UTC seconds of a local DOS date; false when the date is 0 or invalid.
// A time that occurs twice is the earlier instant (still summer time); a time
// skipped when summer time begins is moved forward by the length of the gap.
bool LocalDosDateToUtc(TDosDate date, std::time_t& seconds);

}  // namespace velmaron
