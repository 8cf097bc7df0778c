// Every installed locale, in a zone with summer time and one without: what
// date writes of an instant (date, date +%c, date '+%x %X %Z', date '+%x %X',
// date '+%x'), as the C library's strftime writes it, reads as exactly that
// instant where the text names its zone, as the earlier pass of a repeated
// hour where it does not, to the minute where it has no seconds, and as that
// day where it is a date alone.
// Only a twelve-hour clock written without markers cannot say which half of
// the day it means: refused (documented), never read as the other half.
#include <gtest/gtest.h>

#include <langinfo.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "front/typed_stamp.h"
#include "platform/posix/locale_settings.h"
#include "support/dates.h"
#include "support/installed_locales.h"
#include "support/zone_guard.h"

namespace velmaron {
namespace {

using testing::InstalledLocales;

using namespace std::chrono;
using testing::ZoneGuard;

constexpr int CurrentYear = 2026;

std::int64_t Utc(int y, unsigned m, unsigned d, int hour, int minute, int second) {
  return (sys_days{year{y} / m / d} + hours{hour} + minutes{minute} + seconds{second})
      .time_since_epoch()
      .count();
}

// An instant, and the one a text of its local reading without a zone reads
// as: itself, or the first pass where the hour repeats.
struct Instant {
  std::int64_t At;
  std::int64_t Unzoned;
};

Instant Plain(std::int64_t at) { return {at, at}; }

struct Zone {
  const char* Name;
  std::vector<Instant> Instants;
};

std::vector<Zone> Zones() {
  std::vector<Instant> ordinary = {Plain(Utc(2008, 11, 12, 12, 44, 55)), Plain(Utc(2026, 7, 12, 11, 44, 55)),
                                   Plain(Utc(2033, 1, 2, 2, 4, 6)),      Plain(Utc(2026, 3, 29, 0, 59, 58)),
                                   Plain(Utc(2026, 3, 29, 1, 0, 4)),     Plain(Utc(2026, 10, 25, 0, 30, 7)),
                                   Plain(Utc(2026, 10, 25, 1, 30, 7))};
  // Either side of the spring gap and both passes of the autumn hour in Berlin.
  std::vector<Instant> berlin = ordinary;
  berlin.back().Unzoned = Utc(2026, 10, 25, 0, 30, 7);
  return {
      {"Europe/Berlin", berlin},
      {"Asia/Tokyo", ordinary},
      {"America/New_York",
       {Plain(Utc(2026, 11, 1, 5, 30, 7)), {Utc(2026, 11, 1, 6, 30, 7), Utc(2026, 11, 1, 5, 30, 7)}}},
  };
}

// The local time of the instant as strftime writes it, yearsLater by the calendar.
std::string Strftime(const std::string& format, std::int64_t at, int yearsLater = 0) {
  const auto seconds = static_cast<std::time_t>(at);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  tm.tm_year += yearsLater;
  char text[512];
  const std::size_t length = std::strftime(text, sizeof text, format.c_str(), &tm);
  return std::string(text, length);
}

// Whether the text names the zone the instant is in, by name or by offset.
bool NamesZone(const std::string& text, std::int64_t at) {
  const std::string name = Strftime("%Z", at), offset = Strftime("%z", at);
  return text.find(name) != std::string::npos || text.find(offset) != std::string::npos;
}

enum class Outcome { Exact, HalfDayOff, Refused, Wrong };

struct Form {
  const char* Label;
  std::string Format;
};

class Sweep {
 public:
  void Check(const std::string& locale, const Form& form, const Instant& instant, bool halfDayUnknown) {
    const std::string text = Strftime(form.Format, instant.At);
    // A form that writes no year (ha_NG's "ranar Lahadi, 02 ga Janairu") is
    // read in the current year: the same text 28 years on, weekdays and all.
    if (text == Strftime(form.Format, instant.At, 28) &&
        std::stoi(Strftime("%Y", instant.At)) != CurrentYear) {
      ++tally_[form.Label]["no year written, other year"];
      return;
    }
    // A form without seconds writes the same text a second later.
    const bool hasSeconds = text != Strftime(form.Format, instant.At + 1);
    const bool dateOnly =
        text == Strftime(form.Format, instant.At + 3600) && text == Strftime(form.Format, instant.At - 3600);
    std::int64_t expected = NamesZone(text, instant.At) ? instant.At : instant.Unzoned;
    if (!hasSeconds) expected -= std::stoi(Strftime("%S", instant.At));
    const Outcome outcome = Read(text, expected, dateOnly ? instant.At : -1);
    const bool documented = halfDayUnknown && outcome == Outcome::Refused;
    EXPECT_TRUE(outcome == Outcome::Exact || documented)
        << locale << ", TZ=" << zone_ << ": \"" << text << "\" (" << form.Label << ") is "
        << (outcome == Outcome::Refused ? "refused" : "read as another moment");
    ++tally_[form.Label][outcome == Outcome::Exact ? "exact" : documented ? "refused, no markers" : "WRONG"];
  }

  void SetZone(const char* zone) { zone_ = zone; }

  std::string Report() const {
    std::ostringstream report;
    for (const auto& [form, outcomes] : tally_) {
      report << "  " << form << ":";
      for (const auto& [outcome, count] : outcomes) report << " " << outcome << " " << count;
      report << "\n";
    }
    return report.str();
  }

 private:
  // dayOf >= 0: a date alone, which reads as the local midnight of that day.
  Outcome Read(const std::string& text, std::int64_t expected, std::int64_t dayOf) const {
    std::optional<TMoment> moment;
    try {
      moment = ReadTypedMoment(text, settings, CurrentYear, MomentSources{});
    } catch (const EConvertError&) {
      return Outcome::Refused;
    }
    if (!moment) return Outcome::Wrong;
    if (dayOf >= 0) {
      const std::string day = Strftime("%Y %m %d", dayOf);
      int y = 0, m = 0, d = 0;
      std::sscanf(day.c_str(), "%d %d %d", &y, &m, &d);
      return moment->Local == PackDosDate(y, m, d, 0, 0, 0) ? Outcome::Exact : Outcome::Wrong;
    }
    // Compared as set: a local reading keeps two-second steps.
    const std::int64_t apart = std::llabs(moment->Whole - (expected - expected % 2));
    return apart == 0 ? Outcome::Exact : apart == 12 * 3600 ? Outcome::HalfDayOff : Outcome::Wrong;
  }

 public:
  TFormatSettings settings;

 private:
  std::string zone_;
  std::map<std::string, std::map<std::string, int>> tally_;
};

// Whether a locale without markers writes the form on a twelve-hour clock:
// its texts of 1:44 and 13:44 are the same.
bool TwelveHourWithoutMarkers(const std::string& format) {
  if (*nl_langinfo(AM_STR) != '\0' || *nl_langinfo(PM_STR) != '\0') return false;
  std::tm tm{};
  tm.tm_year = 108;
  tm.tm_mon = 10;
  tm.tm_mday = 12;
  tm.tm_hour = 1;
  char early[512], late[512];
  const std::size_t earlyLength = std::strftime(early, sizeof early, format.c_str(), &tm);
  tm.tm_hour = 13;
  const std::size_t lateLength = std::strftime(late, sizeof late, format.c_str(), &tm);
  return std::string(early, earlyLength) == std::string(late, lateLength);
}

TEST(EveryInstalledLocale, WhatDateWritesReadsAsTheInstantItShows) {
  const std::vector<std::string> locales = InstalledLocales();
  if (locales.size() < 100) {
    GTEST_SKIP() << "only " << locales.size() << " locales installed; install locales-all for this test";
  }
  Sweep sweep;
  int swept = 0;
  for (const Zone& zone : Zones()) {
    ZoneGuard guard(zone.Name);
    sweep.SetZone(zone.Name);
    for (const std::string& name : locales) {
      if (std::setlocale(LC_ALL, name.c_str()) == nullptr) continue;
      ++swept;
      sweep.settings = SettingsFromLocale(QueryLocaleFormats());
      const Form forms[] = {{"date", nl_langinfo(_DATE_FMT)},
                            {"date +%c", "%c"},
                            {"date '+%x %X %Z'", "%x %X %Z"},
                            {"date '+%x %X'", "%x %X"},
                            {"date '+%x'", "%x"}};
      for (const Form& form : forms) {
        const bool halfDayUnknown = TwelveHourWithoutMarkers(form.Format);
        for (const Instant& instant : zone.Instants) sweep.Check(name, form, instant, halfDayUnknown);
      }
      std::setlocale(LC_ALL, "C");
    }
  }
  std::printf("%d locale sweeps over %zu zones, texts by form:\n%s", swept, Zones().size(),
              sweep.Report().c_str());
}

}  // namespace
}  // namespace velmaron
