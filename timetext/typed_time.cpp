#include "timetext/typed_time.h"

#include <optional>

#include "timetext/date_parse.h"
#include "timetext/iso8601.h"

namespace velmaron {

namespace {

TInstant InstantOf(const IsoTimestamp& written) {
  return TInstant{UnixSecondsOf(written), written.Millisecond * 1'000'000};
}

// The instant a reading with a zone word names: the zone's name stands for
// the offset it has at that date, so "02:30 CET" and "02:30 CEST" are the two
// passes of a repeated hour. A name and an offset that disagree, or a name the
// zone does not go by then, name no instant the program could trust.
TInstant InstantOfZoned(const StampReading& reading, const OffsetOfZoneNameFn& offsetOfName) {
  const TStampFields f = DecodeStamp(reading.Moment);
  IsoTimestamp written{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.Millisecond, std::nullopt};
  if (!reading.ZoneName.empty()) {
    const std::optional<std::int64_t> offset = offsetOfName(UnixSecondsOf(written), reading.ZoneName);
    if (!offset || *offset % 60 != 0) {
      throw EConvertError(reading.ZoneName + " is not the local zone's name on that date");
    }
    if (reading.OffsetMinutes && *reading.OffsetMinutes * 60 != *offset) {
      throw EConvertError("its zone's name and offset disagree");
    }
    written.OffsetMinutes = static_cast<int>(*offset / 60);
  } else {
    written.OffsetMinutes = reading.OffsetMinutes;
  }
  return InstantOf(written);
}

// The time read in the locale's own form, or failing that as an ISO 8601
// local time.
TypedTime ReadLocalForm(const std::string& text, const TFormatSettings& settings, int currentYear,
                        const std::optional<IsoTimestamp>& iso, const OffsetOfZoneNameFn& offsetOfName) {
  std::optional<StampReading> reading;
  try {
    reading = ReadStamp(text, settings, currentYear);
  } catch (const EConvertError&) {
    if (!iso) throw;
  }
  if (reading) {
    if (!reading->NamesZone()) return TypedTime{reading->Moment, std::nullopt};
    return TypedTime{reading->Moment, InstantOfZoned(*reading, offsetOfName)};
  }
  return TypedTime{CombineDateTime(EncodeDate(iso->Year, iso->Month, iso->Day),
                                   EncodeTime(iso->Hour, iso->Minute, iso->Second, iso->Millisecond)),
                   std::nullopt};
}

}  // namespace

TypedTime ReadTypedTime(const std::string& text, const TFormatSettings& settings, int currentYear,
                        const OffsetOfZoneNameFn& offsetOfName) {
  const std::optional<IsoTimestamp> iso = ReadIso8601(text);
  // Checked first: a locale that writes years first would read the date and
  // time and drop the offset.
  if (iso && iso->OffsetMinutes) return TypedTime{MaxStamp, InstantOf(*iso)};
  return ReadLocalForm(text, settings, currentYear, iso, offsetOfName);
}

}  // namespace velmaron
