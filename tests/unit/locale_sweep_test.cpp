// Every installed locale: what the usage screen shows must read back, and the
// locale's own way of writing a moment must read as that moment or be refused.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/date_format.h"
#include "platform/posix/posix_settings.h"

namespace velmaron {
namespace {

constexpr int CurrentYear = 2026;

std::vector<std::string> InstalledLocales() {
  std::vector<std::string> names;
  FILE* list = popen("locale -a 2>/dev/null", "r");
  if (list == nullptr) return names;
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (!name.empty()) names.push_back(name);
  }
  pclose(list);
  return names;
}

struct Moment {
  int Year, Month, Day, Hour, Minute, Second;
};

// Day before and after the twelfth (a swapped day and month stays a date),
// both ends of the twelve-hour clock, and two-digit years inside the window.
const Moment kMoments[] = {
    {2008, 11, 12, 13, 44, 55}, {2033, 1, 2, 3, 4, 6},    {1999, 12, 31, 23, 59, 58},
    {2020, 6, 7, 12, 0, 30},    {2021, 3, 4, 0, 30, 7},   {1980, 10, 28, 11, 5, 8},
};

TStamp StampOf(const Moment& m, bool withTime, bool withSeconds = true) {
  const TStamp date = EncodeDate(m.Year, m.Month, m.Day);
  if (!withTime) return date;
  return CombineDateTime(date, EncodeTime(m.Hour, m.Minute, withSeconds ? m.Second : 0, 0));
}

std::string Strftime(const char* format, const Moment& m) {
  using namespace std::chrono;
  std::tm tm{};
  tm.tm_year = m.Year - 1900;
  tm.tm_mon = m.Month - 1;
  tm.tm_mday = m.Day;
  tm.tm_hour = m.Hour;
  tm.tm_min = m.Minute;
  tm.tm_sec = m.Second;
  const year_month_day date{year{m.Year}, month{static_cast<unsigned>(m.Month)},
                            day{static_cast<unsigned>(m.Day)}};
  tm.tm_wday = static_cast<int>(weekday{sys_days{date}}.c_encoding());
  tm.tm_yday = (sys_days{date} - sys_days{year{m.Year} / January / 1}).count();
  char text[512];
  const std::size_t length = std::strftime(text, sizeof text, format, &tm);
  return std::string(text, length);
}

enum class Reading { Exact, Refused, Wrong };

Reading ReadingOf(const std::string& text, const TFormatSettings& settings, TStamp expected) {
  try {
    return ParseStamp(text, settings, CurrentYear) == expected ? Reading::Exact : Reading::Wrong;
  } catch (const EConvertError&) {
    return Reading::Refused;
  }
}

// Why the parse does not take the locale's own text: the first thing in its
// formats that the settings have no place for.
std::string WhyRefused(const LocaleFormats& formats, bool dateRefused) {
  const std::string& date = formats.DateFormat;
  const std::string time = formats.TimeFormat;
  auto has = [](const std::string& format, const char* piece) { return format.find(piece) != std::string::npos; };
  if (dateRefused) {
    if (has(date, "%O")) return "date in the locale's own digits";
    if (has(date, "%a") || has(date, "%A")) return "weekday name in the date";
    if (has(date, "%b") || has(date, "%B") || has(date, "%h")) return "month name in the date";
    return "date fields joined by text that is no typed separator";
  }
  if (has(time, "%O")) return "time in the locale's own digits";
  if (time.rfind("%Z", 0) == 0 || time.rfind("kl.", 0) == 0) return "zone name or word before the time";
  return "time fields joined by text that is no typed separator";
}

struct Tally {
  std::map<std::string, int> Outcomes;
  std::vector<std::string> RefusedLocales;
};

// A locale that writes hours on a twelve-hour clock but has no markers: its
// own text does not say which half of the day it means.
bool TwelveHourWithoutMarkers(const LocaleFormats& formats) {
  const std::string time = ExpandTimeFormat(formats.TimeFormat, formats.AmPmFormat);
  return TraitsOfTimeFormat(time).TwelveHour && formats.AmMarker.empty() && formats.PmMarker.empty();
}

// The locale's own "%x %X" and "%x" of each moment, tallied by outcome.
void CheckOwnTexts(const std::string& name, const LocaleFormats& formats, const TFormatSettings& settings,
                   Tally& tally) {
  // A time the locale writes without seconds (nb_NO "kl. 13.44") means the minute.
  const bool seconds =
      ExpandTimeFormat(formats.TimeFormat, formats.AmPmFormat).find("%S") != std::string::npos ||
      formats.TimeFormat.empty();
  const bool halfDayUnknown = TwelveHourWithoutMarkers(formats);
  for (const bool withTime : {true, false}) {
    const char* format = withTime ? "%x %X" : "%x";
    int exact = 0, refused = 0, halfDayOff = 0;
    std::string firstRefused;
    for (const Moment& m : kMoments) {
      const std::string text = Strftime(format, m);
      const TStamp expected = StampOf(m, withTime, seconds);
      Reading reading = ReadingOf(text, settings, expected);
      if (reading == Reading::Wrong && halfDayUnknown) {
        // Read on the 24-hour clock, as the hint shows: twelve hours off, never anything else.
        EXPECT_NEAR(std::abs(ParseStamp(text, settings, CurrentYear) - expected), 0.5, 1e-8) << name << ": " << text;
        ++halfDayOff;
        continue;
      }
      EXPECT_NE(reading, Reading::Wrong) << name << ": its own \"" << text << "\" (" << format
                                         << ") read as another moment";
      if (reading == Reading::Exact) ++exact;
      if (reading == Reading::Refused && refused++ == 0) firstRefused = text;
    }
    const std::string outcome = halfDayOff > 0   ? "read on the 24-hour clock (twelve-hour clock, no markers)"
                                : refused == 0 ? "read"
                                : exact == 0   ? "refused"
                                               : "partly refused";
    ++tally.Outcomes[std::string(format) + " " + outcome];
    if (withTime && refused > 0) {
      const bool dateRefused = ReadingOf(Strftime("%x", kMoments[0]), settings, StampOf(kMoments[0], false)) ==
                               Reading::Refused;
      tally.RefusedLocales.push_back(name + " \"" + firstRefused + "\": " + WhyRefused(formats, dateRefused));
    }
  }
}

TEST(EveryInstalledLocale, HintReadsBackAndOwnTextsAreReadExactlyOrRefused) {
  const std::vector<std::string> locales = InstalledLocales();
  if (locales.size() < 100) {
    GTEST_SKIP() << "only " << locales.size() << " locales installed; install locales-all for this test";
  }
  Tally tally;
  int swept = 0;
  for (const std::string& name : locales) {
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
    ++swept;
    const LocaleFormats formats = QueryLocaleFormats();
    const TFormatSettings settings = SettingsFromLocale(formats);
    for (const Moment& m : kMoments) {
      const std::string shown = FormatDefault(StampOf(m, true), settings);
      EXPECT_EQ(ReadingOf(shown, settings, StampOf(m, true)), Reading::Exact)
          << name << ": the form the hint shows, \"" << shown << "\", does not read back";
    }
    CheckOwnTexts(name, formats, settings, tally);
    std::setlocale(LC_ALL, "C");
  }
  std::ostringstream report;
  report << swept << " locales swept\n";
  for (const auto& [outcome, count] : tally.Outcomes) report << "  " << outcome << ": " << count << "\n";
  report << "own \"%x %X\" refused in " << tally.RefusedLocales.size() << " locales:\n";
  for (const std::string& line : tally.RefusedLocales) report << "  " << line << "\n";
  std::printf("%s", report.str().c_str());
}

}  // namespace
}  // namespace velmaron
