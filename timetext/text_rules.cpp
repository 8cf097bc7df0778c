/*
 * Blank skipping, and the turning of half-day hours and clock fields into a time of day.
 */
#include "timetext/text_rules.h"

namespace velmaron {

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

std::optional<int> HourOfHalfDay(int hour, bool afternoon) {
  if (hour < 1 || hour > 12) return std::nullopt;
  // hour % 12 turns 12 into 0: 12 in the morning gives 0 and in the afternoon 12, and 7 in the
  // afternoon gives 19.
  return hour % 12 + (afternoon ? 12 : 0);
}

std::optional<TStamp> ClockTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
      millisecond >= 1000) {
    return std::nullopt;
  }
  return EncodeTime(hour, minute, second, millisecond);
}

}  // namespace velmaron
