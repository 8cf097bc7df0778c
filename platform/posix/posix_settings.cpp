/*
 * Fills a LocaleFormats from nl_langinfo under the current locale, item by item, and turns it into
 * settings. ReadSystemSettings sets the whole locale from the environment before the query, since
 * nl_langinfo answers only for the locale in effect.
 */
#include "platform/posix/posix_settings.h"

#include <langinfo.h>

#include <clocale>

#include "platform/settings.h"

namespace velmaron {
namespace {

// A null answer leaves the field's default in place.
void Query(std::string& value, nl_item item) {
  if (const char* text = nl_langinfo(item)) value = text;
}

// N comes from the braced list, so 12 month items fill 12 names and 7 day items fill 7.
template <std::size_t N>
void QueryNames(std::array<std::string, N>& names, const nl_item (&items)[N]) {
  for (std::size_t i = 0; i < N; ++i) Query(names[i], items[i]);
}

}  // namespace

LocaleFormats QueryLocaleFormats() {
  LocaleFormats locale;
  Query(locale.DateFormat, D_FMT);
  Query(locale.TimeFormat, T_FMT);
  Query(locale.AmPmFormat, T_FMT_AMPM);
  Query(locale.Era, ERA);
  Query(locale.AmMarker, AM_STR);
  Query(locale.PmMarker, PM_STR);
  Query(locale.DecimalSeparator, RADIXCHAR);
  QueryNames(locale.ShortMonthNames, {ABMON_1, ABMON_2, ABMON_3, ABMON_4, ABMON_5, ABMON_6, ABMON_7,
                                      ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12});
  QueryNames(locale.LongMonthNames, {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9,
                                     MON_10, MON_11, MON_12});
  QueryNames(locale.ShortDayNames, {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7});
  QueryNames(locale.LongDayNames, {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7});
  return locale;
}

TFormatSettings ReadSystemSettings() {
  // The whole locale, not LC_TIME alone: markers are compared in the
  // locale's own character set, and the decimal separator is LC_NUMERIC's.
  std::setlocale(LC_ALL, "");
  return SettingsFromLocale(QueryLocaleFormats());
}

}  // namespace velmaron
