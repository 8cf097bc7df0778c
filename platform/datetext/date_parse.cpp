/*
 * Reads a date-time text against the system settings by trying three readers in turn: the typed
 * date with an optional time, a time alone, then the locale's own strftime forms. One TextCursor
 * is walked through each typed reader, and any step that cannot read makes that reader give up.
 * Typed dates take the order of their fields from the short date picture, and a date of two
 * numbers takes the current year. The first reader that gives a reading wins, and when none does
 * an EConvertError is thrown. ParseStamp then refuses any reading that names a UTC offset.
 */
#include "platform/datetext/date_parse.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/datetext/own_form_reader.h"
#include "platform/datetext/picture_text.h"
#include "platform/datetext/text_after_time.h"
#include "platform/datetext/time_lexer.h"
#include "platform/text/text_fold.h"
#include "platform/time/calendar_fields.h"

namespace velmaron {
namespace {

// The letters d, m and y in the order the picture names them (an era year e
// counts as y), each once, outside quotes.
std::string LettersOfPicture(const std::string& picture) {
  std::string letters;
  // The index moves either past a quoted run through SkipQuoted or by one character, so letters
  // inside quotes are never counted; "dd/MM/yy" gives "dmy".
  for (std::size_t i = 0; i < picture.size();) {
    if (IsQuote(picture[i])) {
      i = SkipQuoted(picture, i);
      continue;
    }
    char c = AsciiLower(picture[i++]);
    // An era year picture such as "ee" fills the year's place just as "yy" does.
    if (c == 'e') c = 'y';
    if ((c == 'd' || c == 'm' || c == 'y') && letters.find(c) == std::string::npos) letters += c;
  }
  return letters;
}

// Where day, month and year stand among the three numbers of a date.
struct DateOrder {
  // Each value is an index from 0 to 2 into the numbers as they were read.
  std::size_t Day = 1, Month = 0, Year = 2;
};

// The picture's own order where it names all three (ce_RU writes year, day,
// month), else by its first letter: d is day-month-year, y year-month-day,
// m or none month-day-year.
DateOrder OrderOfFields(const std::string& shortDateFormat) {
  std::string letters = LettersOfPicture(shortDateFormat);
  // Any picture that does not name all three letters falls back by its first letter: "d/M" gives
  // "dm", which becomes "dmy", and a lone "yyyy" becomes "ymd".
  if (letters.size() != 3)
    letters = letters.empty() || letters[0] == 'm' ? "mdy" : letters[0] == 'd' ? "dmy" : "ymd";
  // Every find succeeds here, because letters is now always some order of d, m and y.
  return {letters.find('d'), letters.find('m'), letters.find('y')};
}

std::optional<TStamp> ReadDate(TextCursor& scanner, const TFormatSettings& settings, int currentYear) {
  const std::string& separator = settings.DateSeparator;
  const std::optional<DigitRun> first = scanner.ReadNumber();
  if (!first || !scanner.ReadSeparator(separator)) return std::nullopt;
  const std::optional<DigitRun> second = scanner.ReadNumber();
  if (!second) return std::nullopt;
  std::optional<DigitRun> third;
  // A separator without a number after it is the one allowed to close the date.
  if (scanner.ReadSeparator(separator)) {
    third = scanner.ReadNumber();
    // A separator right after the third number is taken as well, so "31.12.2024." reads as one
    // date.
    if (third) scanner.ReadSeparator(separator);
  }

  const DateOrder order = OrderOfFields(settings.ShortDateFormat);
  if (!third) {
    // With two numbers, only the order of day and month in the picture matters: under "dmy", "5/3"
    // is day 5 of month 3 of currentYear.
    const bool dayFirst = order.Day < order.Month;
    const DigitRun& month = dayFirst ? *second : *first;
    const DigitRun& day = dayFirst ? *first : *second;
    return RealDate(currentYear, month.Value, day.Value);
  }
  const std::array<DigitRun, 3> numbers{*first, *second, *third};
  // FullYear widens the year using its written digit count, the window around currentYear and the
  // era offset. RealDate's empty result for an impossible day, such as 31/2, passes on as a failed
  // read.
  const DigitRun& year = numbers.at(order.Year);
  return RealDate(FullYear(year.Value, year.Digits, currentYear, settings.EraYearOffset),
                  numbers.at(order.Month).Value, numbers.at(order.Day).Value);
}

std::optional<TStamp> ReadTime(TextCursor& scanner, const TFormatSettings& settings) {
  // A marker may stand before the hour ("PM 3:15"). markerBefore remembers this, so a second
  // marker is not accepted later.
  std::optional<bool> afternoon = scanner.ReadMarker(settings, false);
  const bool markerBefore = afternoon.has_value();
  const std::optional<DigitRun> hour = scanner.ReadNumber();
  if (!hour) return std::nullopt;

  int minute = 0, second = 0, millisecond = 0;
  // Minutes and seconds are optional, so "3" alone is hour 3. A separator that is not followed by
  // a number fails the whole time, though.
  if (scanner.ReadSeparator(settings.TimeSeparator)) {
    const std::optional<DigitRun> minutes = scanner.ReadNumber();
    if (!minutes) return std::nullopt;
    minute = minutes->Value;
    if (scanner.ReadSeparator(settings.TimeSeparator)) {
      const std::optional<DigitRun> seconds = scanner.ReadNumber();
      if (!seconds) return std::nullopt;
      second = seconds->Value;
      // The position is saved so that a decimal separator that turns out to be the start of a
      // marker can be undone.
      const std::size_t beforeFraction = scanner.Position();
      if (scanner.ReadSeparator(settings.DecimalSeparator)) {
        if (const std::optional<DigitRun> fraction = scanner.ReadNumber()) {
          millisecond = fraction->Value;
        } else {
          // The locale's text before a marker may be the decimal separator.
          scanner.Restore(beforeFraction);
          // The marker is read with afterTime set, which lets the locale's MarkerSeparator stand
          // before it. A text that already had a marker before the hour is refused.
          if (markerBefore || !(afternoon = scanner.ReadMarker(settings, true))) return std::nullopt;
        }
      }
    }
  }
  if (!afternoon) afternoon = scanner.ReadMarker(settings, true);

  // With a marker, HourOfHalfDay turns the written hour into a full one and may refuse it. Without
  // a marker, the hour is taken on the 24-hour clock.
  const std::optional<int> hours = afternoon ? HourOfHalfDay(hour->Value, *afternoon) : hour->Value;
  if (!hours) return std::nullopt;
  return ClockTime(*hours, minute, second, millisecond);
}

// A date, then either the end or a time and what may follow it.
std::optional<StampReading> ReadDateAndTime(const std::string& text, const TFormatSettings& settings,
                                            int currentYear) {
  TextCursor scanner(text);
  const std::optional<TStamp> date = ReadDate(scanner, settings, currentYear);
  if (!date) return std::nullopt;
  // A date followed only by blanks is a whole reading, with no offset and an empty zone name.
  scanner.SkipBlanks();
  if (scanner.AtEnd()) return StampReading{*date, std::nullopt, ""};
  const std::optional<TStamp> time = ReadTime(scanner, settings);
  if (!time) return std::nullopt;
  // ZoneAfterTime reads whatever follows the time, starting at the cursor's position. An empty
  // result rejects the whole text.
  const std::optional<ZoneWord> zone = ZoneAfterTime(text, scanner.Position(), settings);
  if (!zone) return std::nullopt;
  return StampReading{CombineDateTime(*date, *time), zone->OffsetMinutes, zone->Name};
}

std::optional<TStamp> ReadTimeAlone(const std::string& text, const TFormatSettings& settings) {
  TextCursor scanner(text);
  // A time alone must use up the whole text apart from trailing blanks.
  const std::optional<TStamp> time = ReadTime(scanner, settings);
  scanner.SkipBlanks();
  if (!time || !scanner.AtEnd()) return std::nullopt;
  return time;
}

}  // namespace

StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  // The scope lives until the return or the throw, so the text matching in all three readers uses
  // settings.TextLocale.
  const TextLocaleScope textLocale(settings.TextLocale);
  // The locale's own form is tried only after both typed forms fail to give a reading.
  if (const std::optional<StampReading> moment = ReadDateAndTime(text, settings, currentYear)) return *moment;
  if (const std::optional<TStamp> time = ReadTimeAlone(text, settings)) return {*time, std::nullopt, ""};
  if (const std::optional<StampReading> own = ReadOwnForm(text, settings, currentYear)) return *own;
  throw EConvertError("'" + text + "' is not a valid date and time");
}

TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const StampReading reading = ReadStamp(text, settings, currentYear);
  // Any named offset throws, even a zero one: "+0000" still sets OffsetMinutes.
  if (reading.OffsetMinutes) throw EConvertError("'" + text + "' names an offset from UTC");
  return reading.Moment;
}

}  // namespace velmaron
