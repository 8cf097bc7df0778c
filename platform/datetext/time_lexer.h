// The lexical layer every reader of time text shares: the typed form, the
// locale's own forms and ISO 8601 skip the same blanks, read numbers,
// separators, markers and offsets alike, and turn a clock's fields into a
// time of day by the same rules.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetext/settings.h"
#include "platform/time/stamp.h"

namespace velmaron {

// The position after the blanks at pos. Only the blank: a tab or another
// space character is no filler.
std::size_t SkipBlanks(std::string_view text, std::size_t pos);

// The hour on the twelve-hour clock of the half of the day given (12 comes
// before 1) on the 24-hour clock; nothing for an hour that clock lacks.
std::optional<int> HourOfHalfDay(int hour, bool afternoon);

// The time of day of a clock's fields; nothing when one is out of range.
std::optional<TStamp> ClockTime(int hour, int minute, int second, int millisecond);

struct DigitRun {
  int Value = 0;
  int Digits = 0;
};

// Reads a text left to right, one piece at a time; every failed read leaves
// the position as it was.
class TextCursor {
 public:
  explicit TextCursor(const std::string& text) : text_(&text) {}

  bool AtEnd() const { return pos_ == text_->size(); }
  std::size_t Position() const { return pos_; }
  void Restore(std::size_t position) { pos_ = position; }
  bool Peek(char c) const { return pos_ < text_->size() && (*text_)[pos_] == c; }
  bool PeekDigit() const;
  bool Take(char c);
  void SkipBlanks() { pos_ = velmaron::SkipBlanks(*text_, pos_); }

  // Blanks, then a number, which stops once it reaches 1000: "12345" reads as 1234.
  std::optional<DigitRun> ReadNumber();
  // Exactly `digits` decimal digits.
  std::optional<int> ReadFixed(std::size_t digits);
  // One or more digits, of which the first three count as milliseconds.
  std::optional<int> ReadFraction();
  // Blanks, then the separator. An empty separator matches nothing; a blank
  // one is taken by the blanks before it.
  bool ReadSeparator(const std::string& separator);
  // Whether a morning (false) or afternoon (true) marker stands here. After
  // a time, the locale's own text before a marker may stand in for the blank.
  std::optional<bool> ReadMarker(const TFormatSettings& settings, bool afterTime);
  // An offset from UTC in minutes east (+hhmm, +hh:mm).
  std::optional<int> ReadOffset();

 private:
  const std::string* text_;
  std::size_t pos_ = 0;
};

}  // namespace velmaron
