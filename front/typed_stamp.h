// A timestamp as the user types or pipes it: the locale's own form, or the
// ISO 8601 forms of standard tools.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/settings.h"
#include "platform/stamp.h"

namespace velmaron {

// The local time of a UTC instant: seconds since 1970 and milliseconds.
using LocalOfInstant = std::function<TStamp(std::int64_t unixSeconds, int milliseconds)>;

// An ISO 8601 text with an offset is that instant, whatever the locale would
// read in it; otherwise the locale's form, and failing that an ISO 8601 local
// time. EConvertError when none fits.
TStamp ReadTypedStamp(const std::string& text, const TFormatSettings& settings, int currentYear,
                      const LocalOfInstant& localOf);

}  // namespace velmaron
