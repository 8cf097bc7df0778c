#include "front/typed_stamp.h"

#include <optional>

#include "platform/date_format.h"
#include "platform/iso8601.h"

namespace velmaron {

TStamp ReadTypedStamp(const std::string& text, const TFormatSettings& settings, int currentYear,
                      const LocalOfInstant& localOf) {
  const std::optional<IsoTimestamp> iso = ReadIso8601(text);
  // Checked first: a locale that writes years first would read the date and
  // time and drop the offset.
  if (iso && iso->OffsetMinutes) return localOf(UnixSecondsOf(*iso), iso->Millisecond);
  try {
    return ParseStamp(text, settings, currentYear);
  } catch (const EConvertError&) {
    if (!iso) throw;
  }
  return CombineDateTime(EncodeDate(iso->Year, iso->Month, iso->Day),
                         EncodeTime(iso->Hour, iso->Minute, iso->Second, iso->Millisecond));
}

}  // namespace velmaron
