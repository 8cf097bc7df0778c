// What a reading of time text gives: the local reading, and the zone word
// that pins it to one instant where the text has one.
#pragma once

#include <optional>
#include <string>

#include "time/stamp.h"

namespace velmaron {

struct StampReading {
  TStamp Moment = 0;
  // The offset from UTC the text names (+0100, UTC, nb_NO's "kl. 13.44 +0100"), east of UTC.
  std::optional<int> OffsetMinutes;
  // A name of the local zone the text gives (CET, CEST), as the zone spells
  // it; its offset depends on the date, so the caller looks it up there.
  std::string ZoneName;

  bool NamesZone() const { return OffsetMinutes.has_value() || !ZoneName.empty(); }
};

}  // namespace velmaron
