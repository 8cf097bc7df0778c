// Querying the C library for the running program's locale.
#pragma once

#include "timetext/settings_from_locale.h"

namespace velmaron {

// The formats, names and markers of the process's current locale.
LocaleFormats QueryLocaleFormats();

}  // namespace velmaron
