#include "timetext/typed_form.h"

#include <array>
#include <cstddef>

#include "text/ascii_text.h"
#include "time/calendar_fields.h"
#include "timetext/pattern_matcher.h"
#include "timetext/picture_text.h"
#include "timetext/text_rules.h"
#include "timetext/time_text_refusals.h"

namespace velmaron {
namespace {

Piece TypedNumber(TimeField field) { return PieceOf(PieceKind::TypedNumber, field); }
Piece Separator(SeparatorOf which) {
  Piece separator = PieceOf(PieceKind::Separator);
  separator.Separator = which;
  return separator;
}

Piece MarkerAfterTime() {
  Piece marker = PieceOf(PieceKind::Marker, TimeField::Afternoon);
  marker.AfterTime = marker.Once = true;
  return marker;
}

// Two or three numbers; a separator without a number after it is the one
// allowed to close the date.
void AddDate(PatternBuilder& builder) {
  builder.Add(TypedNumber(TimeField::FirstNumber)).Add(Separator(SeparatorOf::Date));
  builder.Add(TypedNumber(TimeField::SecondNumber));
  builder.Open().Add(Separator(SeparatorOf::Date));
  builder.Open().Add(TypedNumber(TimeField::ThirdNumber));
  builder.Open().Add(Separator(SeparatorOf::Date)).Close().Close().Close();
}

// The hour, then minutes and seconds each after a separator; a marker before
// the hour leaves none to read after the time.
void AddTime(PatternBuilder& builder) {
  builder.Open().Add(PieceOf(PieceKind::Marker, TimeField::Afternoon)).Close();
  builder.Add(TypedNumber(TimeField::Hour));
  builder.Open().Add(Separator(SeparatorOf::Time)).Add(TypedNumber(TimeField::Minute));
  builder.Open().Add(Separator(SeparatorOf::Time)).Add(TypedNumber(TimeField::Second));
  builder.Add(PieceOf(PieceKind::DecimalPart, TimeField::Millisecond)).Close().Close();
  builder.Open().Add(MarkerAfterTime()).Close();
}

struct TypedPatterns {
  Pattern DateAndTime, Date, Time;
};

Pattern Built(PatternBuilder& builder, bool hasDate, bool hasTime) {
  Pattern pattern = builder.Build(true);
  pattern.Shape.HasDate = hasDate;
  pattern.Shape.HasTime = hasTime;
  return pattern;
}

TypedPatterns MakePatterns() {
  PatternBuilder dateAndTime, date, time;
  AddDate(dateAndTime);
  AddTime(dateAndTime);
  // Only zone words may follow a time that comes after a date.
  dateAndTime.Add(PieceOf(PieceKind::ZoneWords));
  AddDate(date);
  AddTime(time);
  return {Built(dateAndTime, true, true), Built(date, true, false), Built(time, false, true)};
}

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

class TypedMeaning : public Meaning {
 public:
  TypedMeaning(const FormShape& form, const TFormatSettings& settings, int currentYear)
      : form_(form), settings_(settings), currentYear_(currentYear) {}

  std::optional<StampReading> Of(const FieldValues& values) const override {
    std::optional<TStamp> date, time;
    if (form_.HasDate && !(date = DateOf(values))) return std::nullopt;
    if (form_.HasTime && !(time = TimeOf(values))) return std::nullopt;
    StampReading reading{date && time ? CombineDateTime(*date, *time)
                         : date       ? *date
                                      : *time,
                         ValueOf(values, TimeField::Offset), ""};
    if (const std::optional<int> name = ValueOf(values, TimeField::ZoneName)) {
      reading.ZoneName = settings_.ZoneNames.at(static_cast<std::size_t>(*name));
    }
    return reading;
  }

 private:
  std::optional<TStamp> DateOf(const FieldValues& values) const {
    const DateOrder order = OrderOfFields(settings_.ShortDateFormat);
    const std::array<std::optional<FieldValue>, 3> numbers{
        values[static_cast<std::size_t>(TimeField::FirstNumber)],
        values[static_cast<std::size_t>(TimeField::SecondNumber)],
        values[static_cast<std::size_t>(TimeField::ThirdNumber)]};
    if (!numbers[2]) {
      const bool dayFirst = order.Day < order.Month;
      const FieldValue& month = dayFirst ? *numbers[1] : *numbers[0];
      const FieldValue& day = dayFirst ? *numbers[0] : *numbers[1];
      return RealDate(currentYear_, month.Value, day.Value);
    }
    const FieldValue& year = *numbers.at(order.Year);
    return RealDate(FullYear(year.Value, year.Digits, currentYear_, settings_.EraYearOffset),
                    numbers.at(order.Month)->Value, numbers.at(order.Day)->Value);
  }

  std::optional<TStamp> TimeOf(const FieldValues& values) const {
    const std::optional<int> afternoon = ValueOf(values, TimeField::Afternoon);
    // The decimal separator stood for the text before a marker that is not there.
    if (ValueOf(values, TimeField::MarkerLead) && !afternoon) return std::nullopt;
    const int hour = *ValueOf(values, TimeField::Hour);
    if (!afternoon && settings_.UnmarkedTwelveHour && hour >= 1 && hour <= 12) {
      Refuse(kTwelveHourWithoutMarker);
      return std::nullopt;
    }
    const std::optional<int> hours = afternoon ? HourOfHalfDay(hour, *afternoon == 1) : hour;
    if (!hours) return std::nullopt;
    return ClockTime(*hours, ValueOf(values, TimeField::Minute).value_or(0),
                     ValueOf(values, TimeField::Second).value_or(0),
                     ValueOf(values, TimeField::Millisecond).value_or(0));
  }

  const FormShape& form_;
  const TFormatSettings& settings_;
  int currentYear_;
};

}  // namespace

std::optional<StampReading> ReadTypedForm(const std::string& text, const TFormatSettings& settings,
                                          int currentYear, const char*& refusal) {
  static const TypedPatterns patterns = MakePatterns();
  for (const Pattern* pattern : {&patterns.DateAndTime, &patterns.Date, &patterns.Time}) {
    const TypedMeaning meaning(pattern->Shape, settings, currentYear);
    if (const std::optional<PatternMatch> match = MatchPattern(text, *pattern, settings, meaning)) {
      return match->Reading;
    }
    if (!refusal) refusal = meaning.Refused();
  }
  return std::nullopt;
}

}  // namespace velmaron
