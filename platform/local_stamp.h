// Instants (UTC) as the local stamps the program works with.
#pragma once

#include <cstdint>

#include "platform/stamp.h"

namespace velmaron {

// The local date and time of a UTC instant (seconds since 1970 plus
// milliseconds), with the platform's own zone conversion. On POSIX the rules of
// that very date apply, and an instant whose local time occurs twice (the hour
// repeated when summer time ends) is remembered, so that a directory set to
// this stamp gets exactly this instant, not the other one. EConvertError when
// the local year lies outside 1..9999.
TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds);

}  // namespace velmaron
