// A moment given as a UTC instant, made local the way this platform makes
// file times local.
#pragma once

#include <cstdint>

#include "platform/stamp.h"

namespace velmaron {

// The local date and time of unixSeconds (since 1970-01-01 00:00 UTC) plus
// milliseconds; EConvertError when the local year lies outside 1..9999.
TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds);

}  // namespace velmaron
