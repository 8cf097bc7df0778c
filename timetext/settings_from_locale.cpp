#include "timetext/settings_from_locale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "timetext/strftime_fields.h"
#include "timetext/strftime_tokens.h"

namespace velmaron {
namespace {

using Composites = std::map<char, std::string>;

// Replaces composite conversions by what they stand for. A composite met again
// inside its own expansion (%x within D_FMT, say) is dropped: it would never end.
std::string ExpandComposites(const std::string& format, const Composites& composites,
                             std::string& beingExpanded) {
  std::string expanded;
  for (const FormatToken& token : Tokenize(format)) {
    const auto composite = token.IsConversion ? composites.find(token.Letter) : composites.end();
    if (composite == composites.end()) {
      expanded += token.Source;
    } else if (beingExpanded.find(token.Letter) == std::string::npos) {
      beingExpanded.push_back(token.Letter);
      expanded += ExpandComposites(composite->second, composites, beingExpanded);
      beingExpanded.pop_back();
    }
  }
  return expanded;
}

std::string ExpandDateFormat(const std::string& dateFormat) {
  const Composites composites{{'D', "%m/%d/%y"}, {'F', "%Y-%m-%d"}, {'x', dateFormat}};
  std::string beingExpanded = "x";
  return ExpandComposites(dateFormat, composites, beingExpanded);
}

// A format of a whole moment (%c, or date's own) with every composite in it
// spelt out in the locale's own formats.
std::string ExpandMomentFormat(const std::string& format, const LocaleFormats& locale,
                               const std::string& timeFormat) {
  const Composites composites{
      {'D', "%m/%d/%y"},        {'F', "%Y-%m-%d"},
      {'x', locale.DateFormat}, {'T', "%H:%M:%S"},
      {'R', "%H:%M"},           {'r', locale.AmPmFormat.empty() ? "%I:%M:%S %p" : locale.AmPmFormat},
      {'X', timeFormat},        {'c', locale.DateTimeFormat}};
  std::string beingExpanded;
  return ExpandComposites(format, composites, beingExpanded);
}

// Which padding the flags ask for: '-' and '_' drop the zeros, '0' keeps them.
std::optional<bool> ZeroPaddingOfFlags(const std::string& flags) {
  const std::size_t last = flags.find_last_of("-_0");
  if (last == std::string::npos) return std::nullopt;
  return flags[last] == '0';
}

bool IsAsciiPunctuation(char c) {
  return c != '\0' && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c) != nullptr;
}

// The literal text between two fields as a separator the parse can match:
// one ASCII punctuation mark (blanks around it do not count), or a blank
// where the text is only blanks and blanks are allowed. Anything else
// (no text, a letter, a digit, a multibyte character, several marks) is unusable.
std::optional<std::string> UsableSeparator(const std::optional<std::string>& literal, bool blankAllowed) {
  if (!literal || literal->empty()) return std::nullopt;
  const std::size_t first = literal->find_first_not_of(' ');
  if (first == std::string::npos) return blankAllowed ? std::optional<std::string>(" ") : std::nullopt;
  const std::size_t last = literal->find_last_not_of(' ');
  if (first != last || !IsAsciiPunctuation((*literal)[first])) return std::nullopt;
  return std::string(1, (*literal)[first]);
}

// ---------------------------------------------------------------- dates

enum class DatePart { None, Day, Month, MonthName, Year, Century };

DatePart PartOfDate(const FormatToken& token) {
  const ConversionField conversion = FieldOfConversion(token.Letter);
  switch (conversion.Field) {
    case TimeField::Day: return DatePart::Day;
    case TimeField::Month: return conversion.Name ? DatePart::MonthName : DatePart::Month;
    case TimeField::Year: return DatePart::Year;
    case TimeField::Century: return DatePart::Century;
    default: return DatePart::None;
  }
}

bool IsNumericDatePart(DatePart part) {
  return part == DatePart::Day || part == DatePart::Month || part == DatePart::Year;
}

// A month written as a name is typed as its number.
DatePart Kind(DatePart part) { return part == DatePart::MonthName ? DatePart::Month : part; }

// The picture field a user types for a conversion, in digits.
std::string FieldPicture(const FormatToken& token, DatePart part, bool afterCentury) {
  const std::optional<bool> zeroPadding = ZeroPaddingOfFlags(token.Flags);
  switch (part) {
    case DatePart::Day: return zeroPadding.value_or(token.Letter == 'd') ? "dd" : "d";
    case DatePart::Month: return zeroPadding.value_or(true) ? "mm" : "m";
    case DatePart::Year: {
      // %Ey writes the whole year of the era (2551 in the Thai Buddhist era).
      const bool eraYear = token.Modifier == 'E';
      return token.Letter == 'Y' || afterCentury || eraYear ? "yyyy" : "yy";
    }
    default: return "mm";  // a month name
  }
}

// The date fields of a format, in order, with the literal text found between them.
class DateFormatWalk {
 public:
  explicit DateFormatWalk(const std::string& dateFormat) {
    for (const FormatToken& token : Tokenize(ExpandDateFormat(dateFormat))) {
      if (token.IsConversion) {
        Conversion(token);
      } else {
        literal_ += token.Literal;
      }
    }
  }

  std::string Separator() const {
    // A month name leaves the mark between day and month, if any (nb_NO "%d. %b %Y").
    // Blanks alone between two numbers (later in the date) would let the
    // rest of the date pass for a time: the blank is the separator then.
    if (!monthName_ && blankGap_) return " ";
    const std::optional<std::string> usable =
        monthName_ ? UsableSeparator(dayMonthLiteral_, false) : UsableSeparator(numericLiteral_, true);
    return usable.value_or(FallbackDateSeparator);
  }

  std::string Picture() const {
    std::string picture;
    for (const std::string& field : fields_) picture += (picture.empty() ? "" : "/") + field;
    return picture;
  }

  bool Empty() const { return fields_.empty(); }
  bool EraYear() const { return eraYear_; }

 private:
  void Conversion(const FormatToken& token) {
    const DatePart part = PartOfDate(token);
    if (IsNumericDatePart(previous_) && IsNumericDatePart(part)) {
      if (!numericLiteral_) numericLiteral_ = literal_;
      const bool blanksOnly = !literal_.empty() && literal_.find_first_not_of(' ') == std::string::npos;
      if (blanksOnly && !seen_[static_cast<int>(Kind(part))]) blankGap_ = true;
    }
    if (IsDayMonthPair(previous_, part) && !dayMonthLiteral_) dayMonthLiteral_ = literal_;
    const bool afterCentury = previous_ == DatePart::Century && literal_.empty();
    if (part == DatePart::MonthName) monthName_ = true;
    if (part == DatePart::Year && !seen_[static_cast<int>(DatePart::Year)]) {
      eraYear_ = token.Modifier == 'E';
    }
    if (part != DatePart::None && part != DatePart::Century && !seen_[static_cast<int>(Kind(part))]) {
      seen_[static_cast<int>(Kind(part))] = true;
      fields_.push_back(FieldPicture(token, part, afterCentury));
    }
    previous_ = part;
    literal_.clear();
  }

  static bool IsDayMonthPair(DatePart a, DatePart b) {
    const DatePart ka = Kind(a), kb = Kind(b);
    return (ka == DatePart::Day && kb == DatePart::Month) || (ka == DatePart::Month && kb == DatePart::Day);
  }

  std::vector<std::string> fields_;
  bool seen_[6] = {};
  bool monthName_ = false;
  bool eraYear_ = false;
  bool blankGap_ = false;
  DatePart previous_ = DatePart::None;
  std::string literal_;
  std::optional<std::string> numericLiteral_;
  std::optional<std::string> dayMonthLiteral_;
};

// ---------------------------------------------------------------- times

enum class TimePart { None, Hour, Minute, Second, Marker };

TimePart PartOfTime(char letter) {
  switch (FieldOfConversion(letter).Field) {
    case TimeField::Hour: return TimePart::Hour;
    case TimeField::Minute: return TimePart::Minute;
    case TimeField::Second: return TimePart::Second;
    case TimeField::Afternoon: return TimePart::Marker;
    default: return TimePart::None;
  }
}

bool IsNumericTimePart(TimePart part) {
  return part == TimePart::Hour || part == TimePart::Minute || part == TimePart::Second;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

DateSettings DateSettingsOfFormat(const std::string& dateFormat) {
  const DateFormatWalk walk(dateFormat);
  if (walk.Empty()) return {FallbackDateSeparator, "m/d/yy"};
  return {walk.Separator(), walk.Picture(), walk.EraYear()};
}

int EraYearOffset(const std::string& era) {
  // direction:offset:start_date:end_date:name:format, for one era only.
  if (era.empty() || era.find(';') != std::string::npos) return 0;
  int offset = 0, startYear = 0;
  char direction = 0;
  int consumed = 0;
  if (std::sscanf(era.c_str(), "%c:%d:%d/%*d/%*d:%n", &direction, &offset, &startYear, &consumed) != 3 ||
      consumed == 0 || direction != '+' || era.compare(static_cast<std::size_t>(consumed), 3, "+*:") != 0) {
    return 0;
  }
  // Era dates count no year 0: -543 is the year before -542 ... 1.
  const int astronomicalStart = startYear < 0 ? startYear + 1 : startYear;
  return offset - astronomicalStart;
}

std::string ExpandTimeFormat(const std::string& timeFormat, const std::string& ampmFormat) {
  const Composites composites{{'T', "%H:%M:%S"},
                              {'R', "%H:%M"},
                              {'r', ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat},
                              {'X', timeFormat}};
  std::string beingExpanded = "X";
  return ExpandComposites(timeFormat, composites, beingExpanded);
}

TimeFormatTraits TraitsOfTimeFormat(const std::string& expandedTimeFormat) {
  TimeFormatTraits traits;
  bool hourSeen = false;
  std::optional<std::string> separatorLiteral;
  TimePart previous = TimePart::None;
  std::string literal;
  for (const FormatToken& token : Tokenize(expandedTimeFormat)) {
    if (!token.IsConversion) {
      literal += token.Literal;
      continue;
    }
    const TimePart part = PartOfTime(token.Letter);
    if (IsNumericTimePart(previous) && IsNumericTimePart(part) && !separatorLiteral)
      separatorLiteral = literal;
    if (part == TimePart::Marker || token.Letter == 'r') traits.TwelveHour = true;
    if (FieldOfConversion(token.Letter).TwelveHour) traits.TwelveHour = true;
    if (part == TimePart::Marker && !hourSeen) traits.MarkerFirst = true;
    if (part == TimePart::Marker && IsNumericTimePart(previous) && hourSeen) {
      traits.MarkerSeparator = Trimmed(literal);
    }
    if (part == TimePart::Hour && !hourSeen) {
      hourSeen = true;
      // %H and %I pad with zeros, %k and %l with blanks (which the pictures lack).
      const bool padsWithZero = token.Letter == 'H' || token.Letter == 'I';
      traits.LeadingZeroHours = ZeroPaddingOfFlags(token.Flags).value_or(padsWithZero);
    }
    previous = part;
    literal.clear();
  }
  traits.Separator = UsableSeparator(separatorLiteral, true).value_or(FallbackTimeSeparator);
  return traits;
}

TFormatSettings SettingsFromLocale(const LocaleFormats& locale) {
  TFormatSettings settings;
  const DateSettings date = DateSettingsOfFormat(locale.DateFormat);
  settings.DateSeparator = date.Separator;
  settings.ShortDateFormat = date.Picture;
  if (date.EraYear) settings.EraYearOffset = EraYearOffset(locale.Era);

  const std::string timeFormat = locale.TimeFormat.empty() ? "%H:%M:%S" : locale.TimeFormat;
  const TimeFormatTraits traits = TraitsOfTimeFormat(ExpandTimeFormat(timeFormat, locale.AmPmFormat));
  settings.TimeSeparator = traits.Separator;
  // A twelve-hour clock without markers cannot tell 1:00 from 13:00: the
  // picture and the parse keep to the 24-hour clock there.
  const bool twelveHour = traits.TwelveHour && !(locale.AmMarker.empty() && locale.PmMarker.empty());
  settings.LongTimeFormat = BuildLongTimeFormat(traits.LeadingZeroHours, twelveHour, traits.MarkerFirst);
  settings.UnmarkedTwelveHour = traits.TwelveHour && !twelveHour;
  settings.MarkerSeparator = twelveHour && !traits.MarkerFirst ? traits.MarkerSeparator : "";
  settings.TimeAMString = locale.AmMarker;
  settings.TimePMString = locale.PmMarker;
  settings.DecimalSeparator = SeparatorOrDefault(locale.DecimalSeparator.c_str(), ".");

  settings.ShortMonthNames = locale.ShortMonthNames;
  settings.LongMonthNames = locale.LongMonthNames;
  settings.ShortDayNames = locale.ShortDayNames;
  settings.LongDayNames = locale.LongDayNames;

  settings.OwnDateFormat = locale.DateFormat.empty() ? "" : ExpandDateFormat(locale.DateFormat);
  settings.OwnTimeFormat = ExpandTimeFormat(timeFormat, locale.AmPmFormat);
  for (const std::string* format : {&locale.DateTimeFormat, &locale.DateCommandFormat}) {
    if (format->empty()) continue;
    const std::string expanded = ExpandMomentFormat(*format, locale, timeFormat);
    const auto& known = settings.OwnMomentFormats;
    if (std::find(known.begin(), known.end(), expanded) == known.end())
      settings.OwnMomentFormats.push_back(expanded);
  }
  settings.AltDigits = locale.AltDigits;
  settings.AltMonthNames = locale.AltMonthNames;
  settings.ShortAltMonthNames = locale.ShortAltMonthNames;
  settings.ZoneNames = locale.ZoneNames;
  settings.TextLocale = locale.Name;
  return settings;
}

}  // namespace velmaron
