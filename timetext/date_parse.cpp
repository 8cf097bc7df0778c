#include "timetext/date_parse.h"

#include <optional>

#include "platform/text/text_locale.h"
#include "timetext/own_form_reader.h"
#include "timetext/typed_form.h"

namespace velmaron {

StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const TextLocaleScope textLocale(settings.TextLocale);
  if (const std::optional<StampReading> typed = ReadTypedForm(text, settings, currentYear)) return *typed;
  if (const std::optional<StampReading> own = ReadOwnForm(text, settings, currentYear)) return *own;
  throw EConvertError("'" + text + "' is not a valid date and time");
}

TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const StampReading reading = ReadStamp(text, settings, currentYear);
  if (reading.OffsetMinutes) throw EConvertError("'" + text + "' names an offset from UTC");
  return reading.Moment;
}

}  // namespace velmaron
