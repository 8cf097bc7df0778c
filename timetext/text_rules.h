// The rules every form of time text is read by: the typed form, the locale's
// own forms and ISO 8601 skip the same blanks and turn a clock's fields into
// a time of day alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "time/stamp.h"

namespace velmaron {

// The position after the blanks at pos. Only the blank: a tab or another
// space character is no filler.
std::size_t SkipBlanks(std::string_view text, std::size_t pos);

// The hour on the twelve-hour clock of the half of the day given (12 comes
// before 1) on the 24-hour clock; nothing for an hour that clock lacks.
std::optional<int> HourOfHalfDay(int hour, bool afternoon);

// The time of day of a clock's fields; nothing when one is out of range.
std::optional<TStamp> ClockTime(int hour, int minute, int second, int millisecond);

}  // namespace velmaron
