/*
 * Builds settings by hand from a default-constructed TFormatSettings, so only the fields set here
 * differ from the defaults.
 */
#include "support/format_settings.h"

namespace velmaron::testing {

TFormatSettings NumericSettings(const char* dateSeparator, const char* shortDateFormat,
                                const char* timeSeparator) {
  TFormatSettings s;
  s.DateSeparator = dateSeparator;
  s.ShortDateFormat = shortDateFormat;
  s.TimeSeparator = timeSeparator;
  return s;
}

TFormatSettings GermanLike() {
  // The time separator is left at its default colon.
  TFormatSettings s = NumericSettings(".", "dd.mm.yyyy");
  s.LongTimeFormat = BuildLongTimeFormat(true, false, false);
  return s;
}

}  // namespace velmaron::testing
