/*
 * Turns Unix seconds and milliseconds into a local date and time stamp through localtime_r, after
 * checking that the seconds fit time_t.
 */
#include <time.h>

#include <limits>

#include "platform/instant.h"

namespace velmaron {

TStamp LocalStampOfInstant(std::int64_t unixSeconds, int milliseconds) {
  if (unixSeconds < std::numeric_limits<time_t>::min() || unixSeconds > std::numeric_limits<time_t>::max()) {
    throw EConvertError("Instant out of range");
  }
  const time_t seconds = static_cast<time_t>(unixSeconds);
  tm local{};
  // The zone rules of that very date, as for every file time.
  if (localtime_r(&seconds, &local) == nullptr) throw EConvertError("Instant out of range");
  // A leap second, tm_sec 60, is written as 59.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return CombineDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         EncodeTime(local.tm_hour, local.tm_min, second, milliseconds));
}

}  // namespace velmaron
