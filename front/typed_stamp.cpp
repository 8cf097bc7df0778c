#include "front/typed_stamp.h"

#include <optional>

#include "platform/date_format.h"
#include "platform/iso8601.h"

namespace velmaron {

namespace {

TStamp ReadLocalStamp(const std::string& text, const TFormatSettings& settings, int currentYear,
                      const std::optional<IsoTimestamp>& iso) {
  try {
    return ParseStamp(text, settings, currentYear);
  } catch (const EConvertError&) {
    if (!iso) throw;
  }
  return CombineDateTime(EncodeDate(iso->Year, iso->Month, iso->Day),
                         EncodeTime(iso->Hour, iso->Minute, iso->Second, iso->Millisecond));
}

}  // namespace

std::optional<TMoment> ReadTypedMoment(const std::string& text, const TFormatSettings& settings, int currentYear,
                        const MomentSources& sources) {
  const std::optional<IsoTimestamp> iso = ReadIso8601(text);
  // Checked first: a locale that writes years first would read the date and
  // time and drop the offset.
  if (iso && iso->OffsetMinutes) {
    return sources.OfInstant(TInstant{UnixSecondsOf(*iso), iso->Millisecond * 1'000'000});
  }
  const TStamp local = ReadLocalStamp(text, settings, currentYear, iso);
  if (local == MaxStamp) return std::nullopt;
  return sources.OfLocalDate(StampToDosDate(local));
}

}  // namespace velmaron
