// The cost of one reading of a timestamp, in the typed form the usage screen
// shows, in the locale's own "%x %X" (names, words, own digits, zones) and in
// what date writes by default, and of reading the locale's settings at start,
// for a few locales given on the command line. Built and run by parse_cost.sh.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <string>

#include <langinfo.h>

#include "platform/posix/locale_settings.h"
#include "timetext/date_format.h"
#include "timetext/date_parse.h"

using namespace velmaron;

namespace {

double MicrosecondsPerReading(const std::string& text, const TFormatSettings& settings) {
  constexpr int kReadings = 20000;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReadings; ++i) {
    try {
      (void)ReadStamp(text, settings, 2026);
    } catch (const EConvertError&) {
    }
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::micro>(elapsed).count() / kReadings;
}

double MicrosecondsPerSettingsRead() {
  constexpr int kReads = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kReads; ++i) (void)SettingsFromLocale(QueryLocaleFormats());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::micro>(elapsed).count() / kReads;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::setlocale(LC_ALL, argv[i]) == nullptr) continue;
    const TFormatSettings settings = SettingsFromLocale(QueryLocaleFormats());
    std::tm tm{};
    tm.tm_year = 108, tm.tm_mon = 10, tm.tm_mday = 12, tm.tm_hour = 13, tm.tm_min = 44, tm.tm_sec = 55;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    char own[256], date[256];
    own[std::strftime(own, sizeof own, "%x %X", &tm)] = '\0';
    date[std::strftime(date, sizeof date, nl_langinfo(_DATE_FMT), &tm)] = '\0';
    const TStamp moment = CombineDateTime(EncodeDate(2008, 11, 12), EncodeTime(13, 44, 55, 0));
    std::printf("%-14s start %6.1f us   typed %6.2f us   own %6.2f us   date %6.2f us   %s\n", argv[i],
                MicrosecondsPerSettingsRead(),
                MicrosecondsPerReading(FormatDefault(moment, settings), settings),
                MicrosecondsPerReading(own, settings), MicrosecondsPerReading(date, settings), own);
  }
  return 0;
}
