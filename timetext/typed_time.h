// A timestamp as the user types or pipes it, read to what it names: the
// locale's own form, or the ISO 8601 forms of standard tools.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "time/moment.h"
#include "time/stamp.h"
#include "timetext/settings.h"

namespace velmaron {

// The offset from UTC, in seconds, that a name of the local zone stands for
// near a local reading (counted in seconds as if the zone were UTC); nothing
// when the zone goes by no such name then. The system answers it.
using OffsetOfZoneNameFn = std::function<std::optional<std::int64_t>(std::int64_t, const std::string&)>;

// What a typed time names: an instant where the text gives its zone (Local is
// then of no use), else a reading of the local clock, MaxStamp standing for no
// time given.
struct TypedTime {
  TStamp Local = MaxStamp;
  std::optional<TInstant> Exact;
};

// An ISO 8601 text with an offset is that instant, whatever the locale would
// read in it; otherwise the locale's form, and failing that an ISO 8601 local
// time. A text that names its zone (an offset, UTC, or a name the local zone
// goes by at that date) is that very instant; a zone name not in force within
// a day of the date is refused rather than ignored. EConvertError when none
// fits. The clock plays no part beyond the year that currentYear gives to
// dates written without one.
TypedTime ReadTypedTime(const std::string& text, const TFormatSettings& settings, int currentYear,
                        const OffsetOfZoneNameFn& offsetOfName);

}  // namespace velmaron
