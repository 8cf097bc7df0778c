// The date-time settings of the running program's locale, as each system
// gives them.
#pragma once

#include "timetext/settings.h"

namespace velmaron {

// Read once at start; the parse and the default format are then given them.
TFormatSettings ReadSystemSettings();

}  // namespace velmaron
