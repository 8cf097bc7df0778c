/*
 * Turns the field values a pattern match collected into a moment. Of builds the date through
 * DateOf, which asks YearOf for the year, when the form's shape has a date, and the clock time
 * through TimeOf when it has a time, then joins the two with CombineDateTime. A failed step
 * anywhere makes the whole reading nothing. Refuse records a reason for the two cases a user
 * should hear of: a missing required year, and a twelve-hour hour with no marker.
 */
#include "timetext/form_meaning.h"

#include <algorithm>

#include "time/calendar_fields.h"
#include "timetext/text_rules.h"
#include "timetext/time_text_refusals.h"

namespace velmaron {
namespace {

// An unread field comes back as -1: TimeOf takes a -1 marker as none written and clamps an unread
// minute or second to 0.
int Get(const FieldValues& values, TimeField field) { return ValueOf(values, field).value_or(-1); }

}  // namespace

std::optional<StampReading> FieldsMeaning::Of(const FieldValues& values) const {
  // Starts at 0 so that a form without a date still has a base to join its time to.
  std::optional<TStamp> moment = 0.0;
  if (shape_.HasDate) moment = DateOf(values);
  if (moment && shape_.HasTime) {
    const std::optional<TStamp> time = TimeOf(values);
    moment = time ? std::optional<TStamp>(CombineDateTime(*moment, *time)) : std::nullopt;
  }
  if (!moment) return std::nullopt;
  StampReading reading{*moment, ValueOf(values, TimeField::Offset), ""};
  if (const std::optional<int> name = ValueOf(values, TimeField::ZoneName)) {
    // The zone field holds an index into the settings' zone names, not the name itself.
    reading.ZoneName = settings_.ZoneNames.at(static_cast<std::size_t>(*name));
  }
  return reading;
}

std::optional<int> FieldsMeaning::YearOf(const FieldValues& values) const {
  const std::optional<int> written = ValueOf(values, TimeField::Year);
  if (!written) {
    // A machine's form without a year is a log's or a listing's recent
    // line: any year could be meant.
    if (shape_.YearRequired) Refuse(kNoYear);
    return shape_.YearRequired ? std::nullopt : std::optional<int>(currentYear_);
  }
  // A century field completes a two-digit year: century 20 and year 26 give 2026. A written year
  // above 99 cannot follow a century.
  if (const std::optional<int> century = ValueOf(values, TimeField::Century)) {
    if (*written > 99) return std::nullopt;
    return *century * 100 + *written;
  }
  if (shape_.FullYear) return *written;
  // Without a full year or a century, FullYear widens the year from the current one, counting 3
  // digits once the value passes 99, and shifted by the locale's era offset only for era forms.
  const int digits = *written > 99 ? 3 : 2;
  return FullYear(*written, digits, currentYear_, shape_.EraYear ? settings_.EraYearOffset : 0);
}

std::optional<TStamp> FieldsMeaning::DateOf(const FieldValues& values) const {
  if (!ValueOf(values, TimeField::Day) || !ValueOf(values, TimeField::Month)) return std::nullopt;
  const std::optional<int> year = YearOf(values);
  if (!year) return std::nullopt;
  const std::optional<TStamp> date =
      RealDate(*year, Get(values, TimeField::Month), Get(values, TimeField::Day));
  if (!date) return std::nullopt;
  // A weekday the text names must be the date's own.
  if (const std::optional<int> weekday = ValueOf(values, TimeField::Weekday)) {
    // DecodeStamp counts DayOfWeek one higher than the weekday field does, hence the -1.
    if (DecodeStamp(*date).DayOfWeek - 1 != *weekday) return std::nullopt;
  }
  return date;
}

std::optional<TStamp> FieldsMeaning::TimeOf(const FieldValues& values) const {
  int hour = Get(values, TimeField::Hour);
  const int marker = Get(values, TimeField::Afternoon);  // -1: none written
  if (shape_.TwelveHour && marker >= 0) {
    // The marker picks the half of the day; HourOfHalfDay gives nothing for an hour it cannot
    // place in it.
    const std::optional<int> full = HourOfHalfDay(hour, marker == 1);
    if (!full) return std::nullopt;
    hour = *full;
  } else if (shape_.TwelveHour && hour >= 1 && hour <= 12) {
    // A locale whose clock runs to twelve without markers writes 3:44 for
    // both halves of the day; neither may be guessed.
    Refuse(kTwelveHourWithoutMarker);
    return std::nullopt;
  } else if (marker >= 0 && (hour >= 12) != (marker == 1)) {
    return std::nullopt;
  }
  const int minute = std::max(Get(values, TimeField::Minute), 0);
  const int second = std::max(Get(values, TimeField::Second), 0);
  return ClockTime(hour, minute, second, ValueOf(values, TimeField::Millisecond).value_or(0));
}

}  // namespace velmaron
