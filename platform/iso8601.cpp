/*
 * Parses an ISO 8601 date, optionally followed by a time and an offset from UTC, into an
 * IsoTimestamp, and turns such a stamp into Unix seconds. A scanner walks the text by position.
 * ReadDate runs first, then ReadTime and ReadOffset when a time separator follows, each taking its
 * fields in order. ReadIso8601 then requires the whole text to be used, blanks aside, and the date
 * and clock time to be real. UnixSecondsOf subtracts the offset from the wall time and treats a
 * missing offset as UTC.
 */
#include "platform/iso8601.h"

#include <chrono>
#include <cstddef>

#include "platform/ascii_text.h"
#include "platform/stamp.h"
#include "platform/time_lexer.h"
#include "platform/zone_words.h"

namespace velmaron {
namespace {

class IsoScanner {
 public:
  explicit IsoScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  bool PeekDigit() const { return pos_ < text_.size() && IsDigit(text_[pos_]); }

  bool Take(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }

  void SkipBlanks() { pos_ = velmaron::SkipBlanks(text_, pos_); }

  // Exactly `digits` decimal digits.
  std::optional<int> Fixed(std::size_t digits) {
    // pos_ never passes the end, so the subtraction cannot wrap. A tail that is too short fails
    // without moving the position.
    if (text_.size() - pos_ < digits) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
      const char c = text_[pos_ + i];
      // A non-digit fails with pos_ unchanged, because the position only advances after all digits
      // are read.
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    pos_ += digits;
    return value;
  }

  // An offset from UTC at the position, taken when there is one.
  std::optional<int> Offset() {
    const std::optional<ZoneWord> offset = MatchOffset(text_, pos_);
    if (!offset) return std::nullopt;
    pos_ += offset->Length;
    return offset->OffsetMinutes;
  }

  // One or more digits, of which the first three count as milliseconds.
  std::optional<int> Fraction() {
    int millisecond = 0;
    std::size_t digits = 0;
    while (PeekDigit()) {
      // Digits past the third are consumed but ignored, so ".12345" gives 123.
      if (digits < 3) millisecond = millisecond * 10 + (text_[pos_] - '0');
      ++digits;
      ++pos_;
    }
    if (digits == 0) return std::nullopt;
    // A short fraction is scaled up to milliseconds: ".5" reads as 5, then becomes 500.
    for (std::size_t i = digits; i < 3; ++i) millisecond *= 10;
    return millisecond;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool ReadDate(IsoScanner& scan, IsoTimestamp& stamp) {
  const auto year = scan.Fixed(4);
  if (!year || !scan.Take('-')) return false;
  const auto month = scan.Fixed(2);
  if (!month || !scan.Take('-')) return false;
  const auto day = scan.Fixed(2);
  if (!day) return false;
  stamp.Year = *year;
  stamp.Month = *month;
  stamp.Day = *day;
  return true;
}

bool ReadTime(IsoScanner& scan, IsoTimestamp& stamp) {
  const auto hour = scan.Fixed(2);
  if (!hour || !scan.Take(':')) return false;
  const auto minute = scan.Fixed(2);
  if (!minute) return false;
  stamp.Hour = *hour;
  stamp.Minute = *minute;
  if (!scan.Take(':')) return true;
  const auto second = scan.Fixed(2);
  if (!second) return false;
  stamp.Second = *second;
  // Either "." or "," may mark the fraction of a second.
  if (!scan.Take('.') && !scan.Take(',')) return true;
  const auto fraction = scan.Fraction();
  if (!fraction) return false;
  stamp.Millisecond = *fraction;
  return true;
}

// Z, or a sign and hours with minutes, with or without a colon between them;
// false only when an offset begins and is no offset.
bool ReadOffset(IsoScanner& scan, IsoTimestamp& stamp) {
  if (scan.Take('Z') || scan.Take('z')) {
    stamp.OffsetMinutes = 0;
    return true;
  }
  // One blank may stand before a signed offset. If no sign follows, the blank stays taken, and the
  // trailing SkipBlanks and AtEnd decide whether the text is accepted.
  scan.Take(' ');
  if (!scan.Peek('+') && !scan.Peek('-')) return true;
  stamp.OffsetMinutes = scan.Offset();
  return stamp.OffsetMinutes.has_value();
}

// "T", or one blank with the hour right after it.
bool TakeTimeSeparator(IsoScanner& scan) {
  if (scan.Take('T')) return true;
  // A copy of the scanner probes ahead, so a blank that is not followed by a digit is left for the
  // final SkipBlanks.
  IsoScanner probe = scan;
  if (!probe.Take(' ') || !probe.PeekDigit()) return false;
  scan = probe;
  return true;
}

bool IsRealMoment(const IsoTimestamp& s) {
  return IsValidDate(s.Year, s.Month, s.Day) && ClockTime(s.Hour, s.Minute, s.Second, s.Millisecond);
}

}  // namespace

std::optional<IsoTimestamp> ReadIso8601(std::string_view text) {
  IsoScanner scan(text);
  IsoTimestamp stamp;
  scan.SkipBlanks();
  if (!ReadDate(scan, stamp)) return std::nullopt;
  // Without a separator only the date is read. With one, both the time and the offset must be
  // accepted.
  if (TakeTimeSeparator(scan) && !(ReadTime(scan, stamp) && ReadOffset(scan, stamp))) return std::nullopt;
  scan.SkipBlanks();
  if (!scan.AtEnd() || !IsRealMoment(stamp)) return std::nullopt;
  return stamp;
}

std::int64_t UnixSecondsOf(const IsoTimestamp& s) {
  using namespace std::chrono;
  const sys_days day{year{s.Year} / month{static_cast<unsigned>(s.Month)} / s.Day};
  const sys_seconds wall = day + hours{s.Hour} + minutes{s.Minute} + seconds{s.Second};
  // Milliseconds are not counted. A wall time of 10:00 at +02:00 becomes 08:00 UTC.
  return (wall - minutes{s.OffsetMinutes.value_or(0)}).time_since_epoch().count();
}

}  // namespace velmaron
