#include "platform/date_parse.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/calendar_fields.h"
#include "platform/day_markers.h"
#include "platform/own_form_reader.h"
#include "platform/picture_text.h"
#include "platform/text_after_time.h"
#include "platform/text_fold.h"
#include "platform/time_lexer.h"

namespace velmaron {
namespace {

// The letters d, m and y in the order the picture names them (an era year e
// counts as y), each once, outside quotes.
std::string LettersOfPicture(const std::string& picture) {
  std::string letters;
  for (std::size_t i = 0; i < picture.size();) {
    if (IsQuote(picture[i])) {
      i = SkipQuoted(picture, i);
      continue;
    }
    char c = AsciiLower(picture[i++]);
    if (c == 'e') c = 'y';
    if ((c == 'd' || c == 'm' || c == 'y') && letters.find(c) == std::string::npos) letters += c;
  }
  return letters;
}

// Where day, month and year stand among the three numbers of a date.
struct DateOrder {
  std::size_t Day = 1, Month = 0, Year = 2;
};

// The picture's own order where it names all three (ce_RU writes year, day,
// month), else by its first letter: d is day-month-year, y year-month-day,
// m or none month-day-year.
DateOrder OrderOfFields(const std::string& shortDateFormat) {
  std::string letters = LettersOfPicture(shortDateFormat);
  if (letters.size() != 3)
    letters = letters.empty() || letters[0] == 'm' ? "mdy" : letters[0] == 'd' ? "dmy" : "ymd";
  return {letters.find('d'), letters.find('m'), letters.find('y')};
}

struct Number {
  int Value = 0;
  int Digits = 0;
};

// Reads the text left to right; every failed read leaves the position as it was.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  std::size_t Position() const { return pos_; }
  void Restore(std::size_t position) { pos_ = position; }

  void SkipBlanks() { pos_ = velmaron::SkipBlanks(text_, pos_); }

  // A number stops once it reaches 1000, so "12345" reads as 1234.
  std::optional<Number> ReadNumber() {
    const std::size_t start = pos_;
    SkipBlanks();
    Number number;
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && number.Value < 1000) {
      number.Value = number.Value * 10 + (text_[pos_] - '0');
      ++number.Digits;
      ++pos_;
    }
    if (number.Digits == 0) {
      pos_ = start;
      return std::nullopt;
    }
    return number;
  }

  // An empty separator matches nothing. A blank separator is taken by the
  // blanks that may precede any separator.
  bool ReadSeparator(const std::string& separator) {
    if (separator.empty()) return false;
    const std::size_t start = pos_;
    SkipBlanks();
    if (text_.compare(pos_, separator.size(), separator) == 0) {
      pos_ += separator.size();
      return true;
    }
    if (separator == " " && pos_ > start) return true;
    pos_ = start;
    return false;
  }

  // Whether a morning (false) or afternoon (true) marker stands here. After
  // a time, the locale's own text before a marker may stand in for the blank.
  std::optional<bool> ReadMarker(const TFormatSettings& settings, bool afterTime) {
    const std::size_t start = pos_;
    SkipBlanks();
    const std::string& lead = settings.MarkerSeparator;
    if (afterTime && !lead.empty() && text_.compare(pos_, lead.size(), lead) == 0) {
      pos_ += lead.size();
      SkipBlanks();
    }
    const std::optional<MarkerMatch> marker = MatchMarker(text_, pos_, settings);
    if (!marker) {
      pos_ = start;
      return std::nullopt;
    }
    pos_ += marker->Length;
    return marker->Afternoon;
  }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

std::optional<TStamp> ReadDate(Scanner& scanner, const TFormatSettings& settings, int currentYear) {
  const std::string& separator = settings.DateSeparator;
  const std::optional<Number> first = scanner.ReadNumber();
  if (!first || !scanner.ReadSeparator(separator)) return std::nullopt;
  const std::optional<Number> second = scanner.ReadNumber();
  if (!second) return std::nullopt;
  std::optional<Number> third;
  // A separator without a number after it is the one allowed to close the date.
  if (scanner.ReadSeparator(separator)) {
    third = scanner.ReadNumber();
    if (third) scanner.ReadSeparator(separator);
  }

  const DateOrder order = OrderOfFields(settings.ShortDateFormat);
  if (!third) {
    const bool dayFirst = order.Day < order.Month;
    const Number& month = dayFirst ? *second : *first;
    const Number& day = dayFirst ? *first : *second;
    return RealDate(currentYear, month.Value, day.Value);
  }
  const std::array<Number, 3> numbers{*first, *second, *third};
  const Number& year = numbers.at(order.Year);
  return RealDate(FullYear(year.Value, year.Digits, currentYear, settings.EraYearOffset),
                  numbers.at(order.Month).Value, numbers.at(order.Day).Value);
}

std::optional<TStamp> ReadTime(Scanner& scanner, const TFormatSettings& settings) {
  std::optional<bool> afternoon = scanner.ReadMarker(settings, false);
  const bool markerBefore = afternoon.has_value();
  const std::optional<Number> hour = scanner.ReadNumber();
  if (!hour) return std::nullopt;

  int minute = 0, second = 0, millisecond = 0;
  if (scanner.ReadSeparator(settings.TimeSeparator)) {
    const std::optional<Number> minutes = scanner.ReadNumber();
    if (!minutes) return std::nullopt;
    minute = minutes->Value;
    if (scanner.ReadSeparator(settings.TimeSeparator)) {
      const std::optional<Number> seconds = scanner.ReadNumber();
      if (!seconds) return std::nullopt;
      second = seconds->Value;
      const std::size_t beforeFraction = scanner.Position();
      if (scanner.ReadSeparator(settings.DecimalSeparator)) {
        if (const std::optional<Number> fraction = scanner.ReadNumber()) {
          millisecond = fraction->Value;
        } else {
          // The locale's text before a marker may be the decimal separator.
          scanner.Restore(beforeFraction);
          if (markerBefore || !(afternoon = scanner.ReadMarker(settings, true))) return std::nullopt;
        }
      }
    }
  }
  if (!afternoon) afternoon = scanner.ReadMarker(settings, true);

  const std::optional<int> hours = afternoon ? HourOfHalfDay(hour->Value, *afternoon) : hour->Value;
  if (!hours) return std::nullopt;
  return ClockTime(*hours, minute, second, millisecond);
}

// A date, then either the end or a time and what may follow it.
std::optional<StampReading> ReadDateAndTime(const std::string& text, const TFormatSettings& settings,
                                            int currentYear) {
  Scanner scanner(text);
  const std::optional<TStamp> date = ReadDate(scanner, settings, currentYear);
  if (!date) return std::nullopt;
  scanner.SkipBlanks();
  if (scanner.AtEnd()) return StampReading{*date, std::nullopt, ""};
  const std::optional<TStamp> time = ReadTime(scanner, settings);
  if (!time) return std::nullopt;
  const std::optional<ZoneWord> zone = ZoneAfterTime(text, scanner.Position(), settings);
  if (!zone) return std::nullopt;
  return StampReading{CombineDateTime(*date, *time), zone->OffsetMinutes, zone->Name};
}

std::optional<TStamp> ReadTimeAlone(const std::string& text, const TFormatSettings& settings) {
  Scanner scanner(text);
  const std::optional<TStamp> time = ReadTime(scanner, settings);
  scanner.SkipBlanks();
  if (!time || !scanner.AtEnd()) return std::nullopt;
  return time;
}

}  // namespace

StampReading ReadStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const TextLocaleScope textLocale(settings.TextLocale);
  if (const std::optional<StampReading> moment = ReadDateAndTime(text, settings, currentYear)) return *moment;
  if (const std::optional<TStamp> time = ReadTimeAlone(text, settings)) return {*time, std::nullopt, ""};
  if (const std::optional<StampReading> own = ReadOwnForm(text, settings, currentYear)) return *own;
  throw EConvertError("'" + text + "' is not a valid date and time");
}

TStamp ParseStamp(const std::string& text, const TFormatSettings& settings, int currentYear) {
  const StampReading reading = ReadStamp(text, settings, currentYear);
  if (reading.OffsetMinutes) throw EConvertError("'" + text + "' names an offset from UTC");
  return reading.Moment;
}

}  // namespace velmaron
