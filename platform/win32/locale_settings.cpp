// The date-time settings of the user's locale, read through the wide locale
// API and kept in UTF-8 like every other text of the program: the markers of a
// typed time (午後, ΜΜ) are then compared in the encoding the command line
// arrives in.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/locale_settings.h"
#include "text/wide_text.h"

namespace velmaron {

namespace {

// The locale's value, or nothing when the locale does not have it. An empty
// value is a real answer (e.g. no date separator) and must stay distinct.
std::optional<std::string> LocaleValue(LCTYPE type) {
  wchar_t buffer[256];
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer / sizeof buffer[0]);
  if (length <= 0) return std::nullopt;
  return Utf8FromWide(std::wstring_view(buffer, static_cast<std::size_t>(length) - 1));
}

std::string ValueOr(LCTYPE type, const std::string& fallback) { return LocaleValue(type).value_or(fallback); }

std::string Separator(LCTYPE type, const std::string& fallback) {
  const std::optional<std::string> value = LocaleValue(type);
  return SeparatorOrDefault(value ? value->c_str() : nullptr, fallback);
}

bool FlagIs(LCTYPE type, const char* expected) {
  const std::optional<std::string> value = LocaleValue(type);
  return value && *value == expected;
}

}  // namespace

TFormatSettings ReadSystemSettings() {
  TFormatSettings s;
  const std::optional<std::string> dateSeparator = LocaleValue(LOCALE_SDATE);
  s.DateSeparator = DateSeparatorAsShown(dateSeparator ? dateSeparator->c_str() : nullptr, "/");
  s.TimeSeparator = Separator(LOCALE_STIME, ":");
  s.DecimalSeparator = Separator(LOCALE_SDECIMAL, ".");
  s.ShortDateFormat = PictureWithPlainSeparators(ValueOr(LOCALE_SSHORTDATE, "m/d/yy"), s.DateSeparator);
  s.TimeAMString = ValueOr(LOCALE_S1159, "am");
  s.TimePMString = ValueOr(LOCALE_S2359, "pm");
  s.LongTimeFormat = BuildLongTimeFormat(FlagIs(LOCALE_ITLZERO, "1"), FlagIs(LOCALE_ITIME, "0"),
                                         FlagIs(LOCALE_ITIMEMARKPOSN, "1"));
  for (LCTYPE i = 0; i < 12; ++i) {
    s.ShortMonthNames[i] = ValueOr(LOCALE_SABBREVMONTHNAME1 + i, s.ShortMonthNames[i]);
    s.LongMonthNames[i] = ValueOr(LOCALE_SMONTHNAME1 + i, s.LongMonthNames[i]);
  }
  // The locale counts from Monday (1) to Sunday (7); our names start on Sunday.
  for (LCTYPE i = 0; i < 7; ++i) {
    const std::size_t day = (i + 1) % 7;
    s.ShortDayNames[day] = ValueOr(LOCALE_SABBREVDAYNAME1 + i, s.ShortDayNames[day]);
    s.LongDayNames[day] = ValueOr(LOCALE_SDAYNAME1 + i, s.LongDayNames[day]);
  }
  return s;
}

}  // namespace velmaron
