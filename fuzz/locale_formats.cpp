// The locale reader with made-up locales: date and time formats built from
// the input (fields in any order, literals, markers, zone names), settings
// derived from them as the POSIX reader does, and a moment written by strftime
// with those formats. The parse must give that moment back or refuse the
// text; any other moment is a silent misreading.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "time/stamp.h"
#include "timetext/date_parse.h"
#include "timetext/settings_from_locale.h"

using namespace velmaron;

namespace {

const char* const kLiterals[] = {"",     ".", "/",  "-", " ", ", ", ". ", ":",   "年", "x",
                                 "kl. ", "'", "%%", "h", "፡", "  ", ",",  "de ", "时", ".eko "};
const char* const kDateGaps[] = {".", "/", "-",  " ", ", ", ". ", ":",  "年",
                                 "x", "'", "%%", "፡", "  ", ",",  "de "};
const char* const kTimeGaps[] = {":", ".", " ", ". ", "-"};
const char* const kDays[] = {"%d", "%e", "%-d", "%Od"};
const char* const kMonths[] = {"%m", "%-m", "%b", "%B", "%Om"};
const char* const kYears[] = {"%Y", "%y", "%C%y"};
const char* const kHours24[] = {"%H", "%k", "%-H"};
const char* const kHours12[] = {"%I", "%l", "%-I"};
const char* const kMarkers[][2] = {{"AM", "PM"}, {"am", "pm"}, {"vorm.", "nachm."}, {"PD", "MD"},
                                   {"πμ", "μμ"}, {"ÖÖ", "ÖS"}, {"午前", "午後"},    {"ص", "م"}};

template <std::size_t N>
const char* Pick(fuzz::ByteReader& in, const char* const (&choices)[N]) {
  return choices[in.Byte() % N];
}

std::string DateFormat(fuzz::ByteReader& in) {
  const std::string fields[] = {Pick(in, kDays), Pick(in, kMonths), Pick(in, kYears)};
  // One of the six orders of day, month and year.
  static const int kOrders[6][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {2, 0, 1}, {1, 2, 0}, {0, 2, 1}};
  const int* order = kOrders[in.Byte() % 6];
  std::string format;
  const std::uint8_t weekday = in.Byte() % 4;  // none, before, after
  if (weekday == 1) format += std::string("%A") + Pick(in, kLiterals);
  for (int i = 0; i < 3; ++i) {
    // Two numbers with nothing between ("%d%m") are one number to any reader.
    if (i > 0) format += Pick(in, kDateGaps);
    format += fields[order[i]];
  }
  if (weekday == 2) format += std::string(Pick(in, kLiterals)) + "%a";
  return format;
}

// Hour, then maybe minutes, then maybe seconds; a twelve-hour clock always
// with a marker, before or after; maybe a zone name or a word around it, or
// the offset from UTC.
std::string TimeFormat(fuzz::ByteReader& in, int& precision) {
  const std::uint8_t shape = in.Byte();
  const bool twelveHour = shape & 1;
  precision = 1 + (shape >> 1) % 3;  // 1 hour, 2 minutes, 3 seconds
  std::string format = twelveHour ? Pick(in, kHours12) : Pick(in, kHours24);
  const char* const fields[] = {"%M", "%S"};
  const bool markerFirst = shape & 8;
  // One mark between all time fields: where the locale writes words there
  // (13時44分) the time stops at the hour, as it does for any text whose
  // separator is missing, so such times are left out here.
  const std::string gap = Pick(in, kTimeGaps);
  for (int i = 1; i < precision; ++i) {
    format += gap + fields[i - 1];
  }
  if (twelveHour && markerFirst) format = "%p" + std::string(Pick(in, kLiterals)) + format;
  if (twelveHour && !markerFirst) format += std::string(Pick(in, kLiterals)) + "%p";
  if (shape & 16) format = "%Z " + format;
  if (shape & 32) format += " %Z";
  if (shape & 64) format = "kl. " + format;
  if (shape & 128) format += " %z";
  return format;
}

// The format with %p replaced by the marker for the hour (strftime would
// write the C locale's own), as the locale writes it.
std::string WithMarker(const std::string& format, const std::string& marker) {
  std::string result;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%%") == 0) {
      result += "%%";
      ++i;
    } else if (format.compare(i, 2, "%p") == 0) {
      for (char c : marker) result += c == '%' ? std::string("%%") : std::string(1, c);
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}

std::string Write(const std::string& format, const std::tm& tm) {
  char text[512];
  const std::size_t length = std::strftime(text, sizeof text, format.c_str(), &tm);
  return std::string(text, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  LocaleFormats locale;
  locale.DateFormat = DateFormat(in);
  int precision = 3;
  locale.TimeFormat = TimeFormat(in, precision);
  const auto& markers = kMarkers[in.Byte() % 8];
  locale.AmMarker = markers[0];
  locale.PmMarker = markers[1];
  locale.DecimalSeparator = in.Byte() & 1 ? "," : ".";
  // strftime writes the process's zone (%Z) and, for this tm, offset +0000.
  tzset();
  for (const char* name : tzname) {
    if (name != nullptr && *name != '\0') locale.ZoneNames.emplace_back(name);
  }
  const TFormatSettings settings = SettingsFromLocale(locale);

  // A moment whose two-digit year lies in the window around currentYear.
  const int currentYear = 1100 + in.Word() % 8800;
  const int year = currentYear - 50 + in.Byte() % 100;
  const int month = 1 + in.Byte() % 12, day = 1 + in.Byte() % 28;
  const int hour = in.Byte() % 24, minute = in.Byte() % 60, second = in.Byte() % 60;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / month / day};
  tm.tm_wday = static_cast<int>(weekday{date}.c_encoding());

  const std::string marker = hour < 12 ? locale.AmMarker : locale.PmMarker;
  const std::string dateText = Write(locale.DateFormat, tm);
  const std::string fullText = dateText + " " + Write(WithMarker(locale.TimeFormat, marker), tm);
  const TStamp dateOnly = EncodeDate(year, month, day);
  const TStamp expected =
      CombineDateTime(dateOnly, EncodeTime(hour, precision > 1 ? minute : 0, precision > 2 ? second : 0, 0));

  const struct {
    const std::string& Text;
    TStamp Moment;
  } texts[] = {{dateText, dateOnly}, {fullText, expected}};
  for (const auto& t : texts) {
    StampReading read;
    try {
      read = ReadStamp(t.Text, settings, currentYear);
    } catch (const EConvertError&) {
      continue;
    }
    if (read.Moment != t.Moment || read.OffsetMinutes.value_or(0) != 0) {
      fuzz::Fail("another moment read from", "\"" + t.Text + "\" (" + locale.DateFormat + " | " +
                                                 locale.TimeFormat + ", picture " + settings.ShortDateFormat +
                                                 " " + settings.LongTimeFormat + ")");
    }
  }
  return 0;
}
