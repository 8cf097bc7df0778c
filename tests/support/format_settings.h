// Locale settings the tests run in, built by hand so that no installed locale
// changes what a test expects.
#pragma once

#include "timetext/settings.h"

namespace velmaron::testing {

// The separators and the numeric date picture; the rest as the defaults.
TFormatSettings NumericSettings(const char* dateSeparator, const char* shortDateFormat,
                                const char* timeSeparator = ":");

// Day first with dots, a 24-hour clock with leading zeros and colons:
// "12.11.2008 13:44:55".
TFormatSettings GermanLike();

}  // namespace velmaron::testing
