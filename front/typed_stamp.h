// A typed timestamp as the moment it stands for: the time text says what it
// names, the system's zone rules make it a moment.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/local_moment.h"
#include "time/stamp.h"
#include "timetext/settings.h"
#include "timetext/typed_time.h"

namespace velmaron {

// How a typed time becomes a moment: one given with its offset from UTC is
// that instant; a local reading is resolved by the zone's rules.
struct MomentSources {
  std::function<TMoment(TInstant)> OfInstant = MomentOfInstant;
  std::function<TMoment(TDosDate)> OfLocalDate = MomentOfLocalDate;
  OffsetOfZoneNameFn OffsetOfName = OffsetOfZoneName;
};

// The moment a typed text names, read as ReadTypedTime reads it (EConvertError
// when no form fits). Nothing for the local time MaxStamp, which stands for no
// time given.
std::optional<TMoment> ReadTypedMoment(const std::string& text, const TFormatSettings& settings,
                                       int currentYear, const MomentSources& sources);

}  // namespace velmaron
