// Every installed locale, in its own character set: what the usage screen
// shows must read back, and the C library's own strftime text of a moment
// ("%x %X" and "%x", as date writes them), also in upper case, must read as
// exactly that moment.
// Only a twelve-hour clock written without markers cannot say which half of
// the day it means; a time from 1 to 12 is refused there, as documented,
// also in the form the hint shows, and never read as the other half.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/locale_settings.h"
#include "support/dates.h"
#include "support/installed_locales.h"
#include "timetext/date_format.h"
#include "timetext/date_parse.h"
#include "timetext/strftime_tokens.h"

namespace velmaron {
namespace {

using testing::InstalledLocales;

constexpr int CurrentYear = 2026;

using testing::Moment;

// Every month and every weekday, both halves of the day and both ends of the
// twelve-hour clock, days before and after the twelfth, the turns of the
// year and of the century, and both ends of the two-digit year window.
const Moment kMoments[] = {
    {2008, 11, 12, 13, 44, 55}, {2033, 1, 2, 3, 4, 6},      {1999, 12, 31, 23, 59, 58},
    {2000, 1, 1, 0, 0, 0},      {2020, 6, 7, 12, 0, 30},    {2021, 3, 4, 0, 30, 7},
    {1980, 10, 28, 11, 5, 8},   {2026, 2, 28, 12, 59, 59},  {2025, 12, 31, 1, 2, 3},
    {2026, 1, 1, 23, 0, 1},     {2014, 4, 19, 9, 9, 9},     {2017, 5, 25, 21, 45, 0},
    {2011, 7, 30, 18, 18, 18},  {2030, 8, 13, 6, 7, 8},     {2044, 9, 29, 15, 16, 17},
    {1976, 1, 1, 0, 0, 1},      {2075, 12, 31, 22, 22, 22}, {2024, 2, 29, 10, 11, 12},
};

// The moment as the C library sees it in the local zone (zone name and offset
// for %Z and %z); mktime settles the weekday.
std::tm LocalTm(const Moment& m) {
  std::tm tm{};
  tm.tm_year = m.Year - 1900;
  tm.tm_mon = m.Month - 1;
  tm.tm_mday = m.Day;
  tm.tm_hour = m.Hour;
  tm.tm_min = m.Minute;
  tm.tm_sec = m.Second;
  tm.tm_isdst = -1;
  std::mktime(&tm);
  return tm;
}

std::string Strftime(const char* format, const std::tm& tm) {
  char text[512];
  const std::size_t length = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, length);
}

// The text with every letter in upper case, in the locale's own character set.
std::string UpperCased(const std::string& text) {
  std::string upper;
  std::mbstate_t in{}, out{};
  for (std::size_t pos = 0; pos < text.size();) {
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &in);
    char bytes[MB_LEN_MAX];
    const std::size_t written = length == 0 || length > text.size()
                                    ? static_cast<std::size_t>(-1)
                                    : std::wcrtomb(bytes, static_cast<wchar_t>(std::towupper(wide)), &out);
    if (written == static_cast<std::size_t>(-1)) return text;  // unreadable: leave the text as it is
    upper.append(bytes, written);
    pos += length;
  }
  return upper;
}

bool FormatHas(const std::string& format, char letter) {
  for (const FormatToken& token : Tokenize(format)) {
    if (token.IsConversion && token.Letter == letter) return true;
  }
  return false;
}

// A locale that writes hours on a twelve-hour clock but has no markers.
bool TwelveHourWithoutMarkers(const LocaleFormats& formats) {
  const std::string time = ExpandTimeFormat(formats.TimeFormat, formats.AmPmFormat);
  return TraitsOfTimeFormat(time).TwelveHour && formats.AmMarker.empty() && formats.PmMarker.empty();
}

enum class Reading { Exact, HalfDayOff, Refused, Wrong };

Reading ReadingOf(const std::string& text, const TFormatSettings& settings, TStamp expected,
                  int offsetMinutes) {
  try {
    const StampReading reading = ReadStamp(text, settings, CurrentYear);
    if (reading.OffsetMinutes && *reading.OffsetMinutes != offsetMinutes) return Reading::Wrong;
    if (reading.Moment == expected) return Reading::Exact;
    const double apart = std::abs(reading.Moment - expected);
    return apart > 0.4999 && apart < 0.5001 ? Reading::HalfDayOff : Reading::Wrong;
  } catch (const EConvertError&) {
    return Reading::Refused;
  }
}

struct Tally {
  int Locales = 0;
  std::map<std::string, int> Texts;  // by outcome
  std::set<std::string> HalfDayLocales;
  int UpperCased = 0;  // texts with letters, read once more in upper case
};

// The locale's own "%x %X" and "%x" of each moment.
void CheckOwnTexts(const std::string& name, const LocaleFormats& formats, const TFormatSettings& settings,
                   Tally& tally) {
  const std::string time = formats.TimeFormat.empty() ? "%H:%M:%S" : formats.TimeFormat;
  const std::string expanded = ExpandTimeFormat(time, formats.AmPmFormat);
  // A time the locale writes without seconds (nb_NO "kl. 13.44") means the minute.
  const bool seconds = FormatHas(expanded, 'S');
  const bool halfDayUnknown = TwelveHourWithoutMarkers(formats);
  for (const Moment& m : kMoments) {
    const std::tm tm = LocalTm(m);
    const TStamp date = EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    const TStamp withTime =
        CombineDateTime(date, EncodeTime(tm.tm_hour, tm.tm_min, seconds ? tm.tm_sec : 0, 0));
    const int offset = static_cast<int>(tm.tm_gmtoff / 60);
    for (const auto& [format, expected] : {std::pair<const char*, TStamp>{"%x %X", withTime}, {"%x", date}}) {
      const std::string text = Strftime(format, tm);
      Reading reading = ReadingOf(text, settings, expected, offset);
      // Names and markers are read in any case.
      const std::string upper = UpperCased(text);
      if (reading == Reading::Exact && upper != text) {
        reading = ReadingOf(upper, settings, expected, offset);
        ++tally.UpperCased;
      }
      const bool documented = reading == Reading::Refused && halfDayUnknown;
      EXPECT_TRUE(reading == Reading::Exact || documented)
          << name << ": its own \"" << text << "\" (" << format << ") is "
          << (reading == Reading::Refused ? "refused" : "read as another moment");
      ++tally.Texts[reading == Reading::Exact ? "read exactly"
                    : documented              ? "refused (twelve-hour clock, no markers)"
                                              : "refused or misread"];
      if (documented) tally.HalfDayLocales.insert(name);
    }
  }
}

TEST(EveryInstalledLocale, HintAndOwnTextsReadBackAsTheMoment) {
  const std::vector<std::string> locales = InstalledLocales();
  if (locales.size() < 100) {
    GTEST_SKIP() << "only " << locales.size() << " locales installed; install locales-all for this test";
  }
  Tally tally;
  for (const std::string& name : locales) {
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
    ++tally.Locales;
    const LocaleFormats formats = QueryLocaleFormats();
    const TFormatSettings settings = SettingsFromLocale(formats);
    for (const Moment& m : kMoments) {
      const TStamp moment =
          CombineDateTime(EncodeDate(m.Year, m.Month, m.Day), EncodeTime(m.Hour, m.Minute, m.Second, 0));
      const std::string shown = FormatDefault(moment, settings);
      // Where the locale's own 03:44 is either half of the day, so is the typed one.
      const bool eitherHalf = settings.UnmarkedTwelveHour && m.Hour >= 1 && m.Hour <= 12;
      EXPECT_EQ(ReadingOf(shown, settings, moment, 0), eitherHalf ? Reading::Refused : Reading::Exact)
          << name << ": the form the hint shows, \"" << shown << "\", does not read back as it should";
    }
    CheckOwnTexts(name, formats, settings, tally);
    std::setlocale(LC_ALL, "C");
  }
  std::ostringstream report;
  report << tally.Locales << " locales swept, " << std::size(kMoments)
         << " moments each, own \"%x %X\" and \"%x\":\n";
  for (const auto& [outcome, count] : tally.Texts) report << "  " << outcome << ": " << count << " texts\n";
  report << "  of them with letters, read again in upper case: " << tally.UpperCased << "\n";
  report << "  twelve-hour clock without markers in " << tally.HalfDayLocales.size() << " locales:";
  for (const std::string& name : tally.HalfDayLocales) report << " " << name;
  report << "\n";
  std::printf("%s", report.str().c_str());
}

}  // namespace
}  // namespace velmaron
