// The system date-time settings: read once at start, then passed by value to
// the parse and the default format.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace velmaron {

struct TFormatSettings {
  // Each is one character, or empty when the locale gives no separator at all.
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string DecimalSeparator = ".";
  std::string ShortDateFormat = "m/d/yy";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "am";
  std::string TimePMString = "pm";
  // Text other than blanks that the locale writes between a time and the
  // marker after it ("." in "01:05:08.MD"); empty where markers follow a blank.
  std::string MarkerSeparator;
  // The locale's own time runs on a twelve-hour clock without markers
  // (hy_AM, ms_MY, sm_WS): its "03:44" is either half of the day, so a typed
  // hour from 1 to 12 must carry AM or PM to be read.
  bool UnmarkedTwelveHour = false;
  // Years are written this much higher than the calendar's: a locale that
  // counts them in one endless era (the Thai Buddhist era, 543). 0 elsewhere.
  int EraYearOffset = 0;
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
  // Index 0 is Sunday.
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

  // How the locale writes a moment itself, read besides the typed form above
  // (POSIX only; empty on Windows, whose formats are the typed form).
  // Its strftime formats for a date and a time, composites (%x, %T, %r) expanded.
  std::string OwnDateFormat;
  std::string OwnTimeFormat;
  // Its formats of a whole moment: %c, and what date writes with no format.
  std::vector<std::string> OwnMomentFormats;
  // The locale's own digits for 0 to 99 (%O); empty where it has none.
  std::vector<std::string> AltDigits;
  // The month names of %OB and %Ob (the nominative where %B is genitive).
  std::array<std::string, 12> AltMonthNames;
  std::array<std::string, 12> ShortAltMonthNames;
  // The names the local time zone goes by (%Z): standard and daylight time.
  std::vector<std::string> ZoneNames;
  // The locale the names and markers above are written in, whose character
  // set typed text is read in; empty for the program's own.
  std::string TextLocale;
};

// "AMPM " when the marker comes first, "hh" or "h", ":mm:ss", " AMPM" when it
// comes last; a 24-hour clock has no marker.
std::string BuildLongTimeFormat(bool leadingZeroHours, bool twelveHour, bool markerFirst);

// A locale value for a separator: one byte stays; more than one byte, or no
// value, gives the default; an empty value gives no separator.
std::string SeparatorOrDefault(const char* localeValue, const std::string& fallback);

// A locale's date separator as the parse reads it, whatever its length: the
// blanks around a mark are left to the blanks the parse skips before every
// number (ko_KR's ". " reads "2008. 11. 12." as shown); blanks alone are a
// blank; no value gives the default; an empty value gives no separator.
std::string DateSeparatorAsShown(const char* localeValue, const std::string& fallback);

// A Windows date picture whose locale writes more than "/" between the
// fields (ar_SA: a right-to-left mark and "/") holds that whole separator
// where a plain picture holds "/"; written with the separator it would show
// the mark twice, and the parse would read it once. Each unquoted
// occurrence of a separator that holds "/" becomes the "/" it stands for.
std::string PictureWithPlainSeparators(const std::string& picture, const std::string& separator);

}  // namespace velmaron
