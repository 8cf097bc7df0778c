// Locale settings the tests run in, built by hand so that no installed locale
// changes what a test expects.
#pragma once

#include "platform/settings.h"

namespace velmaron::testing {

// Day first with dots, a 24-hour clock with leading zeros and colons:
// "12.11.2008 13:44:55".
TFormatSettings GermanLike();

}  // namespace velmaron::testing
