// Reading moments in the system date-time settings.
#pragma once

#include <optional>
#include <string>

#include "platform/datetext/settings.h"
#include "platform/time/stamp.h"

namespace velmaron {

// A local moment as a text gives it, and the offset from UTC the text names
// (the locale's own form may write one: nb_NO's "kl. 13.44 +0100").
struct StampReading {
  TStamp Moment = 0;
  std::optional<int> OffsetMinutes;  // east of UTC
};

// A date, a date and a time, or a time alone, in the settings' typed forms
// or the locale's own; the two-digit year window lies around currentYear.
// EConvertError otherwise.
StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear);

// As ReadStamp, for a text that names no offset (EConvertError when it does).
TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear);

}  // namespace velmaron
