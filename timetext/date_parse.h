// Reading moments in the system date-time settings.
#pragma once

#include <optional>
#include <string>

#include "time/stamp.h"
#include "timetext/settings.h"
#include "timetext/stamp_reading.h"

namespace velmaron {

// A date, a date and a time, or a time alone, in the settings' typed forms
// or the locale's own, or a form programs write in every locale (see
// machine_forms.h); the two-digit year window lies around currentYear.
// EConvertError otherwise, its message the reason where one is known
// ("no year"), else empty.
StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear);

// As ReadStamp, for a text that names no offset (EConvertError when it does);
// a name of the local zone is left for the caller to weigh.
TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear);

}  // namespace velmaron
