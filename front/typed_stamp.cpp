/*
 * Turns typed text into a moment: a time given with its offset goes to OfInstant, a local reading
 * goes through OfLocalDate, and the MaxStamp reading gives no moment.
 */
#include "front/typed_stamp.h"

#include "time/dos_date.h"
#include "timetext/typed_time.h"

namespace velmaron {

std::optional<TMoment> ReadTypedMoment(const std::string& text, const TFormatSettings& settings,
                                       int currentYear, const MomentSources& sources) {
  const TypedTime typed = ReadTypedTime(text, settings, currentYear, sources.OffsetOfName);
  if (typed.Exact) return sources.OfInstant(*typed.Exact);
  if (typed.Local == MaxStamp) return std::nullopt;
  return sources.OfLocalDate(StampToDosDate(typed.Local));
}

}  // namespace velmaron
