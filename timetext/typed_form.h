// Reading a moment in the typed form: numbers in the order of the short date
// picture between the settings' separators, a time with optional seconds and
// milliseconds, a marker before or after it, and zone words after.
#pragma once

#include <optional>
#include <string>

#include "timetext/settings.h"
#include "timetext/stamp_reading.h"

namespace velmaron {

// A date, a date and a time, or a time alone; nothing when the text is none
// of these or names no real moment. Where the locale's own clock runs to
// twelve without markers, an hour from 1 to 12 needs AM or PM (refusal
// says so, if not set yet): 3:44 could be either half of the day.
std::optional<StampReading> ReadTypedForm(const std::string& text, const TFormatSettings& settings,
                                          int currentYear, const char*& refusal);

}  // namespace velmaron
