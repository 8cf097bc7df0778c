#include "support/format_settings.h"

namespace velmaron::testing {

TFormatSettings GermanLike() {
  TFormatSettings s;
  s.DateSeparator = ".";
  s.TimeSeparator = ":";
  s.ShortDateFormat = "dd.mm.yyyy";
  s.LongTimeFormat = BuildLongTimeFormat(true, false, false);
  return s;
}

}  // namespace velmaron::testing
