#include "front/typed_stamp.h"

#include <optional>

#include "platform/date_format.h"
#include "platform/iso8601.h"

namespace velmaron {

namespace {

TStamp ReadLocalStamp(const std::string& text, const TFormatSettings& settings, int currentYear,
                      const std::optional<IsoTimestamp>& iso) {
  try {
    const StampReading reading = ReadStamp(text, settings, currentYear);
    if (!reading.OffsetMinutes) return reading.Moment;
    // The locale's own form may name the offset (nb_NO): that very instant.
    const TStampFields f = DecodeStamp(reading.Moment);
    const IsoTimestamp written{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond, reading.OffsetMinutes};
    return localOf(UnixSecondsOf(written), f.Millisecond);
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
