// The locale's own strftime formats as patterns of the one time matcher.
#pragma once

#include <string>

#include "timetext/time_pattern.h"

namespace velmaron {

// The pattern of a strftime format, composites expanded; not Usable when it
// holds a conversion the reader does not know. A zone word may follow a
// format that writes a time.
Pattern PatternOf(const std::string& format);

}  // namespace velmaron
