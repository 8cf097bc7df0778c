#include "timetext/own_form_reader.h"

#include <algorithm>

#include "time/calendar_fields.h"
#include "timetext/pattern_matcher.h"
#include "timetext/strftime_pattern.h"
#include "timetext/text_rules.h"

namespace velmaron {
namespace {

int Get(const FieldValues& v, TimeField field) { return ValueOf(v, field).value_or(-1); }

// What the fields of a strftime format come to.
class OwnFormMeaning : public Meaning {
 public:
  OwnFormMeaning(const FormShape& form, const TFormatSettings& settings, int currentYear)
      : form_(form), settings_(settings), currentYear_(currentYear) {}

  std::optional<StampReading> Of(const FieldValues& values) const override {
    std::optional<TStamp> moment = 0.0;
    if (form_.HasDate) moment = DateOf(values);
    if (moment && form_.HasTime) {
      const std::optional<TStamp> time = TimeOf(values);
      moment = time ? std::optional<TStamp>(CombineDateTime(*moment, *time)) : std::nullopt;
    }
    if (!moment) return std::nullopt;
    StampReading reading{*moment, ValueOf(values, TimeField::Offset), ""};
    if (const std::optional<int> name = ValueOf(values, TimeField::ZoneName)) {
      reading.ZoneName = settings_.ZoneNames.at(static_cast<std::size_t>(*name));
    }
    return reading;
  }

 private:
  std::optional<TStamp> DateOf(const FieldValues& v) const;
  std::optional<TStamp> TimeOf(const FieldValues& v) const;

  const FormShape& form_;
  const TFormatSettings& settings_;
  int currentYear_;
};

std::optional<TStamp> OwnFormMeaning::DateOf(const FieldValues& v) const {
  if (!ValueOf(v, TimeField::Day) || !ValueOf(v, TimeField::Month)) return std::nullopt;
  int year = currentYear_;
  if (const std::optional<int> written = ValueOf(v, TimeField::Year)) {
    if (const std::optional<int> century = ValueOf(v, TimeField::Century)) {
      if (*written > 99) return std::nullopt;
      year = *century * 100 + *written;
    } else if (form_.FullYear) {
      year = *written;
    } else {
      const int digits = *written > 99 ? 3 : 2;
      year = FullYear(*written, digits, currentYear_, form_.EraYear ? settings_.EraYearOffset : 0);
    }
  }
  const std::optional<TStamp> date = RealDate(year, Get(v, TimeField::Month), Get(v, TimeField::Day));
  if (!date) return std::nullopt;
  // A weekday the text names must be the date's own.
  if (const std::optional<int> weekday = ValueOf(v, TimeField::Weekday)) {
    if (DecodeStamp(*date).DayOfWeek - 1 != *weekday) return std::nullopt;
  }
  return date;
}

std::optional<TStamp> OwnFormMeaning::TimeOf(const FieldValues& v) const {
  int hour = Get(v, TimeField::Hour);
  const int marker = Get(v, TimeField::Afternoon);  // -1: none written
  const bool localeHasMarkers = !settings_.TimeAMString.empty() || !settings_.TimePMString.empty();
  if (form_.TwelveHour && marker >= 0) {
    const std::optional<int> full = HourOfHalfDay(hour, marker == 1);
    if (!full) return std::nullopt;
    hour = *full;
  } else if (form_.TwelveHour && localeHasMarkers) {
    return std::nullopt;  // either half of the day
  } else if (marker >= 0 && (hour >= 12) != (marker == 1)) {
    return std::nullopt;
  }
  // A twelve-hour clock without markers is read on the 24-hour clock, as the typed form is.
  const int minute = std::max(Get(v, TimeField::Minute), 0), second = std::max(Get(v, TimeField::Second), 0);
  return ClockTime(hour, minute, second, 0);
}

std::optional<StampReading> ReadBy(const std::string& format, const std::string& text,
                                   const TFormatSettings& settings, int currentYear) {
  const Pattern pattern = PatternOf(format);
  const std::optional<PatternMatch> match =
      MatchPattern(text, pattern, settings, OwnFormMeaning(pattern.Shape, settings, currentYear));
  if (!match) return std::nullopt;
  return match->Reading;
}

}  // namespace

std::optional<StampReading> ReadOwnForm(const std::string& text, const TFormatSettings& settings,
                                        int currentYear) {
  const std::string& date = settings.OwnDateFormat;
  const std::string& time = settings.OwnTimeFormat;
  if (date.empty() && time.empty()) return std::nullopt;
  if (!date.empty() && !time.empty()) {
    if (auto reading = ReadBy(date + " " + time, text, settings, currentYear)) return reading;
  }
  for (const std::string& moment : settings.OwnMomentFormats) {
    if (auto reading = ReadBy(moment, text, settings, currentYear)) return reading;
  }
  if (!date.empty()) {
    if (auto reading = ReadBy(date, text, settings, currentYear)) return reading;
  }
  if (!time.empty()) return ReadBy(time, text, settings, currentYear);
  return std::nullopt;
}

}  // namespace velmaron
