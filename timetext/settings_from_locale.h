// Turning a locale's strftime formats, names and markers into the settings
// that the parse and the usage screen's hint share. Pure: the C library is
// queried elsewhere (locale_settings.cpp), so tests and fuzzers feed it directly.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "timetext/settings.h"

namespace velmaron {

// What a POSIX locale says about dates and times, as nl_langinfo gives it.
struct LocaleFormats {
  std::string DateFormat;         // D_FMT
  std::string TimeFormat;         // T_FMT
  std::string AmPmFormat;         // T_FMT_AMPM, what %r stands for
  std::string DateTimeFormat;     // D_T_FMT, what %c stands for
  std::string DateCommandFormat;  // _DATE_FMT, what date writes by default
  std::string Era;                // ERA: the eras %Ey counts years in, ';' between them
  std::string AmMarker = "am";
  std::string PmMarker = "pm";
  std::string DecimalSeparator = ".";  // RADIXCHAR of LC_NUMERIC
  std::array<std::string, 12> ShortMonthNames = TFormatSettings().ShortMonthNames;
  std::array<std::string, 12> LongMonthNames = TFormatSettings().LongMonthNames;
  std::array<std::string, 7> ShortDayNames = TFormatSettings().ShortDayNames;
  std::array<std::string, 7> LongDayNames = TFormatSettings().LongDayNames;
  // What only the locale's own text needs (see TFormatSettings).
  std::vector<std::string> AltDigits;
  std::array<std::string, 12> AltMonthNames;
  std::array<std::string, 12> ShortAltMonthNames;
  std::vector<std::string> ZoneNames;
  std::string Name;  // the locale LC_TIME names
};

// The separators the parse can match: a locale's own one where it is a blank
// or one ASCII punctuation mark, these where it is anything else.
inline constexpr const char* FallbackDateSeparator = "/";
inline constexpr const char* FallbackTimeSeparator = ":";

TFormatSettings SettingsFromLocale(const LocaleFormats& locale);

// The date half on its own: the separator and the numeric picture
// ("%d. %b %Y" gives "." and "dd/mm/yyyy").
struct DateSettings {
  std::string Separator;
  std::string Picture;
  bool EraYear = false;  // the year is written in the locale's era (%Ey)
};
DateSettings DateSettingsOfFormat(const std::string& dateFormat);

// How much higher than the calendar's an era counts its years, for a locale
// with one endless era ("+:1:-543/01/01:+*:..." gives 543); 0 for any other.
int EraYearOffset(const std::string& era);

// What a strftime time format says about the clock.
struct TimeFormatTraits {
  bool LeadingZeroHours = true;
  bool TwelveHour = false;
  bool MarkerFirst = false;
  std::string Separator = FallbackTimeSeparator;
  // Non-blank text the locale writes between the time and a marker after it.
  std::string MarkerSeparator;
};
// timeFormat with %T, %R and %r expanded (%r given as ampmFormat).
std::string ExpandTimeFormat(const std::string& timeFormat, const std::string& ampmFormat);
TimeFormatTraits TraitsOfTimeFormat(const std::string& expandedTimeFormat);

}  // namespace velmaron
