#include "front/typed_stamp.h"

#include <optional>

#include "platform/datetext/date_parse.h"
#include "platform/datetext/iso8601.h"

namespace velmaron {

namespace {

TInstant InstantOf(const IsoTimestamp& written) {
  return TInstant{UnixSecondsOf(written), written.Millisecond * 1'000'000};
}

// The time read in the locale's own form, or failing that as an ISO 8601
// local time: either a local reading, or an instant where the text names its
// offset from UTC.
struct TypedTime {
  TStamp Local = MaxStamp;
  std::optional<TInstant> Exact;
};

TypedTime ReadLocalForm(const std::string& text, const TFormatSettings& settings, int currentYear,
                        const std::optional<IsoTimestamp>& iso) {
  try {
    const StampReading reading = ReadStamp(text, settings, currentYear);
    if (!reading.OffsetMinutes) return TypedTime{reading.Moment, std::nullopt};
    // The locale's own form may name the offset (nb_NO): that very instant.
    const TStampFields f = DecodeStamp(reading.Moment);
    const IsoTimestamp written{f.Year,   f.Month,  f.Day,         f.Hour,
                               f.Minute, f.Second, f.Millisecond, reading.OffsetMinutes};
    return TypedTime{reading.Moment, InstantOf(written)};
  } catch (const EConvertError&) {
    if (!iso) throw;
  }
  return TypedTime{CombineDateTime(EncodeDate(iso->Year, iso->Month, iso->Day),
                                   EncodeTime(iso->Hour, iso->Minute, iso->Second, iso->Millisecond)),
                   std::nullopt};
}

}  // namespace

std::optional<TMoment> ReadTypedMoment(const std::string& text, const TFormatSettings& settings,
                                       int currentYear, const MomentSources& sources) {
  const std::optional<IsoTimestamp> iso = ReadIso8601(text);
  // Checked first: a locale that writes years first would read the date and
  // time and drop the offset.
  if (iso && iso->OffsetMinutes) return sources.OfInstant(InstantOf(*iso));
  const TypedTime typed = ReadLocalForm(text, settings, currentYear, iso);
  if (typed.Exact) return sources.OfInstant(*typed.Exact);
  if (typed.Local == MaxStamp) return std::nullopt;
  return sources.OfLocalDate(StampToDosDate(typed.Local));
}

}  // namespace velmaron
