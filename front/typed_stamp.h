// A timestamp as the user types or pipes it: the locale's own form, or the
// ISO 8601 forms of standard tools.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/local_moment.h"
#include "time/stamp.h"
#include "timetext/settings.h"

namespace velmaron {

// How a typed time becomes a moment: one given with its offset from UTC is
// that instant; a local reading is resolved by the zone's rules.
struct MomentSources {
  std::function<TMoment(TInstant)> OfInstant = MomentOfInstant;
  std::function<TMoment(TDosDate)> OfLocalDate = MomentOfLocalDate;
  std::function<std::optional<std::int64_t>(std::int64_t, const std::string&)> OffsetOfName =
      OffsetOfZoneName;
};

// An ISO 8601 text with an offset is that instant, whatever the locale would
// read in it; otherwise the locale's form, and failing that an ISO 8601 local
// time. A text that names its zone (an offset, UTC, or a name the local zone
// goes by at that date) is that very instant; a zone name not in force within
// a day of the date is refused rather than ignored. EConvertError when none fits. The clock plays no part
// beyond the year that currentYear gives to dates written without one. Nothing for the local time MaxStamp,
// which stands for no time given.
std::optional<TMoment> ReadTypedMoment(const std::string& text, const TFormatSettings& settings,
                                       int currentYear, const MomentSources& sources);

}  // namespace velmaron
