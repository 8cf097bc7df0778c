/*
 * Fills a LocaleFormats from the current locale and turns it into settings. Formats, markers, the
 * decimal separator and the month and day names come from nl_langinfo one item at a time. The
 * alternative digits and month names come from strftime writing fixed dates, and the zone names
 * from tzname after tzset. ReadSystemSettings sets the locale from the environment first, because
 * every query reads the locale in effect.
 */
#include "platform/posix/locale_settings.h"

#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/locale_settings.h"

namespace velmaron {
namespace {

// A null answer leaves the field as it was, so its default stands.
void Query(std::string& value, nl_item item) {
  if (const char* text = nl_langinfo(item)) value = text;
}

// N is taken from the braced list, so it must equal the array's size: 12 for months, 7 for days.
template <std::size_t N>
void QueryNames(std::array<std::string, N>& names, const nl_item (&items)[N]) {
  for (std::size_t i = 0; i < N; ++i) Query(names[i], items[i]);
}

// strftime returns 0 when the text would not fit in 256 bytes, which gives an empty string.
std::string Written(const char* format, const std::tm& tm) {
  char text[256];
  const std::size_t length = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, length);
}

// The locale's own digits as strftime writes them for 0 to 99 (%Oy of the
// years 2000 to 2099); none where it writes ours.
std::vector<std::string> QueryAltDigits() {
  std::vector<std::string> digits;
  std::tm tm{};
  // Day 1, since a zeroed tm names day 0.
  tm.tm_mday = 1;
  bool own = false;
  for (int value = 0; value < 100; ++value) {
    // tm_year counts from 1900: value 7 gives 2007, whose %y is 07.
    tm.tm_year = 100 + value;
    digits.push_back(Written("%Oy", tm));
    own = own || digits.back() != Written("%y", tm);
  }
  if (!own) digits.clear();
  return digits;
}

// The month names of %OB and %Ob, as strftime writes them.
void QueryAltMonthNames(LocaleFormats& locale) {
  std::tm tm{};
  tm.tm_mday = 1;
  tm.tm_year = 100;
  for (int month = 0; month < 12; ++month) {
    tm.tm_mon = month;
    locale.AltMonthNames[month] = Written("%OB", tm);
    locale.ShortAltMonthNames[month] = Written("%Ob", tm);
  }
}

std::vector<std::string> QueryZoneNames() {
  // tzset sets tzname from TZ before it is read.
  tzset();
  std::vector<std::string> names;
  for (const char* name : tzname) {
    if (name != nullptr && *name != '\0') names.emplace_back(name);
  }
  return names;
}

}  // namespace

LocaleFormats QueryLocaleFormats() {
  LocaleFormats locale;
  Query(locale.DateFormat, D_FMT);
  Query(locale.TimeFormat, T_FMT);
  Query(locale.AmPmFormat, T_FMT_AMPM);
  Query(locale.DateTimeFormat, D_T_FMT);
#ifdef _DATE_FMT
  Query(locale.DateCommandFormat, _DATE_FMT);
#endif
  Query(locale.Era, ERA);
  Query(locale.AmMarker, AM_STR);
  Query(locale.PmMarker, PM_STR);
  Query(locale.DecimalSeparator, RADIXCHAR);
  QueryNames(locale.ShortMonthNames, {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6, ABMON_7, ABMON_8,
                                      ABMON_9, ABMON_10, ABMON_11, ABMON_12});
  QueryNames(locale.LongMonthNames,
             {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12});
  QueryNames(locale.ShortDayNames, {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7});
  QueryNames(locale.LongDayNames, {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7});
  locale.AltDigits = QueryAltDigits();
  QueryAltMonthNames(locale);
  locale.ZoneNames = QueryZoneNames();
  // A null locale argument only asks for LC_TIME's name and changes nothing.
  if (const char* name = std::setlocale(LC_TIME, nullptr)) locale.Name = name;
  return locale;
}

TFormatSettings ReadSystemSettings() {
  // The whole locale, not LC_TIME alone: the decimal separator is
  // LC_NUMERIC's, and the output is written in LC_CTYPE's character set.
  std::setlocale(LC_ALL, "");
  return SettingsFromLocale(QueryLocaleFormats());
}

}  // namespace velmaron
