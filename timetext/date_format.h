// Writing moments in the system date-time settings.
#pragma once

#include <string>

#include "time/stamp.h"
#include "timetext/settings.h"

namespace velmaron {

// One picture (ShortDateFormat, LongTimeFormat or any mix) applied to a moment.
std::string FormatPicture(const std::string& picture, TStamp value, const TFormatSettings& settings);

// The picture with each year of one or two digits written in full ("dd/mm/yy"
// gives "dd/mm/yyyy"), order and separators kept: a time shown for a person
// to check must show its century.
std::string WithFullYear(const std::string& picture);

// The short date, then a blank and the long time unless h, m and s are all 0.
std::string FormatDefault(TStamp value, const TFormatSettings& settings);

}  // namespace velmaron
