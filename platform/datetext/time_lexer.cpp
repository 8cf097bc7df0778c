/*
 * Implements the shared time lexer. A TextCursor walks one string by position, and each read
 * either consumes its piece or puts pos_ back where it started, so callers can try one form after
 * another. The free helpers check a clock's fields and convert twelve-hour hours. Markers and
 * offsets come from MatchMarker and MatchOffset, and the cursor moves on by the length they
 * report.
 */
#include "platform/datetext/time_lexer.h"

#include "platform/datetext/day_markers.h"
#include "platform/datetext/zone_words.h"
#include "platform/text/ascii_text.h"

namespace velmaron {

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
  return pos;
}

std::optional<int> HourOfHalfDay(int hour, bool afternoon) {
  if (hour < 1 || hour > 12) return std::nullopt;
  // hour % 12 turns 12 into 0, so 12 in the morning gives 0 and 12 in the afternoon gives 12,
  // while 3 in the afternoon gives 15.
  return hour % 12 + (afternoon ? 12 : 0);
}

std::optional<TStamp> ClockTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60 || millisecond < 0 ||
      millisecond >= 1000) {
    return std::nullopt;
  }
  return EncodeTime(hour, minute, second, millisecond);
}

bool TextCursor::PeekDigit() const { return pos_ < text_->size() && IsDigit((*text_)[pos_]); }

bool TextCursor::Take(char c) {
  if (!Peek(c)) return false;
  ++pos_;
  return true;
}

std::optional<DigitRun> TextCursor::ReadNumber() {
  const std::size_t start = pos_;
  SkipBlanks();
  DigitRun number;
  // The limit is checked before each digit, so "12345" reads as 1234 with four digits and leaves
  // "5" unread.
  while (PeekDigit() && number.Value < 1000) {
    number.Value = number.Value * 10 + ((*text_)[pos_] - '0');
    ++number.Digits;
    ++pos_;
  }
  if (number.Digits == 0) {
    // This also undoes the blanks that were skipped, so a failed read consumes nothing.
    pos_ = start;
    return std::nullopt;
  }
  return number;
}

std::optional<int> TextCursor::ReadFixed(std::size_t digits) {
  if (text_->size() - pos_ < digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const char c = (*text_)[pos_ + i];
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  pos_ += digits;
  return value;
}

std::optional<int> TextCursor::ReadFraction() {
  int millisecond = 0;
  std::size_t digits = 0;
  while (PeekDigit()) {
    // Digits past the third are consumed but dropped, not rounded: "5678" gives 567.
    if (digits < 3) millisecond = millisecond * 10 + ((*text_)[pos_] - '0');
    ++digits;
    ++pos_;
  }
  if (digits == 0) return std::nullopt;
  // Short fractions are scaled up: "5" gives 500 and "05" gives 50.
  for (std::size_t i = digits; i < 3; ++i) millisecond *= 10;
  return millisecond;
}

bool TextCursor::ReadSeparator(const std::string& separator) {
  if (separator.empty()) return false;
  const std::size_t start = pos_;
  SkipBlanks();
  if (text_->compare(pos_, separator.size(), separator) == 0) {
    pos_ += separator.size();
    return true;
  }
  // A blank separator was already eaten by SkipBlanks, so any skipped blank counts as a match.
  if (separator == " " && pos_ > start) return true;
  pos_ = start;
  return false;
}

std::optional<bool> TextCursor::ReadMarker(const TFormatSettings& settings, bool afterTime) {
  const std::size_t start = pos_;
  SkipBlanks();
  const std::string& lead = settings.MarkerSeparator;
  if (afterTime && !lead.empty() && text_->compare(pos_, lead.size(), lead) == 0) {
    pos_ += lead.size();
    SkipBlanks();
  }
  const std::optional<MarkerMatch> marker = MatchMarker(*text_, pos_, settings);
  if (!marker) {
    pos_ = start;
    return std::nullopt;
  }
  pos_ += marker->Length;
  return marker->Afternoon;
}

std::optional<int> TextCursor::ReadOffset() {
  const std::optional<ZoneWord> offset = MatchOffset(*text_, pos_);
  if (!offset) return std::nullopt;
  pos_ += offset->Length;
  return offset->OffsetMinutes;
}

}  // namespace velmaron
