// Reading a moment as the locale writes it itself (date '+%x %X', '+%x'):
// month and weekday names, the words between fields (年 月 日, kl.), its own
// digits and the time zone, where the typed form has only numbers.
#pragma once

#include <optional>
#include <string>

#include "timetext/settings.h"
#include "timetext/stamp_reading.h"

namespace velmaron {

// The text in one of the settings' own formats of a whole moment (%c, date's
// own), their date and time formats joined, their date format or their time
// format, matched field by field, a zone word allowed after a time that does
// not write one; nothing when it is none of these,
// when a field does not fit (a weekday that is not the date's, a zone that is
// not the local one), or when it could be read as two different moments.
// Where a form fits but its fields are refused for a reason a user should
// hear (a twelve-hour time without a marker), refusal is set, if not yet.
std::optional<StampReading> ReadOwnForm(const std::string& text, const TFormatSettings& settings,
                                        int currentYear, const char*& refusal);

}  // namespace velmaron
