/*
 * ReadStamp tries the typed forms, then the locale's own form, then the machine forms, and returns
 * the first reading found. One TextLocaleScope is held across all three attempts. ParseStamp
 * narrows the result to a plain TStamp.
 */
#include "timetext/date_parse.h"

#include <optional>

#include "platform/text/text_locale.h"
#include "timetext/machine_forms.h"
#include "timetext/own_form_reader.h"
#include "timetext/typed_form.h"

namespace velmaron {

StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const TextLocaleScope textLocale(settings.TextLocale);
  const char* refusal = nullptr;
  if (std::optional<StampReading> typed = ReadTypedForm(text, settings, currentYear, refusal)) return *typed;
  if (std::optional<StampReading> own = ReadOwnForm(text, settings, currentYear, refusal)) return *own;
  if (std::optional<StampReading> machine = ReadMachineForm(text, settings, refusal)) return *machine;
  // Each reader is handed the same refusal, so the message is whatever reason was set last, or
  // empty when none was.
  throw EConvertError(refusal != nullptr ? refusal : "");
}

TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const StampReading reading = ReadStamp(text, settings, currentYear);
  if (reading.OffsetMinutes) throw EConvertError("names an offset from UTC");
  return reading.Moment;
}

}  // namespace velmaron
