/*
 * Reads an ISO 8601 date, with an optional time and UTC offset, into an IsoTimestamp, and turns
 * such a stamp into Unix seconds. ReadIso8601 walks one TextCursor through the date, the time
 * separator, the time and the offset in that order, and a failure at any step fails the whole
 * read. Blanks may surround the text. The fields are checked as a real date and clock time only
 * after the whole text has been read.
 */
#include "platform/datetext/iso8601.h"

#include <chrono>
#include <cstddef>

#include "platform/datetext/time_lexer.h"
#include "platform/datetext/zone_words.h"
#include "platform/text/ascii_text.h"
#include "platform/time/stamp.h"

namespace velmaron {
namespace {

bool ReadDate(TextCursor& scan, IsoTimestamp& stamp) {
  const auto year = scan.ReadFixed(4);
  // The year, month and day are read with ReadFixed at widths 4, 2 and 2, joined by dashes, as in
  // "2024-03-05".
  if (!year || !scan.Take('-')) return false;
  const auto month = scan.ReadFixed(2);
  if (!month || !scan.Take('-')) return false;
  const auto day = scan.ReadFixed(2);
  if (!day) return false;
  stamp.Year = *year;
  stamp.Month = *month;
  stamp.Day = *day;
  return true;
}

bool ReadTime(TextCursor& scan, IsoTimestamp& stamp) {
  const auto hour = scan.ReadFixed(2);
  if (!hour || !scan.Take(':')) return false;
  const auto minute = scan.ReadFixed(2);
  if (!minute) return false;
  stamp.Hour = *hour;
  stamp.Minute = *minute;
  // Seconds are optional: "12:30" leaves Second at its initial value.
  if (!scan.Take(':')) return true;
  const auto second = scan.ReadFixed(2);
  if (!second) return false;
  stamp.Second = *second;
  // Either a dot or a comma may lead the fraction.
  if (!scan.Take('.') && !scan.Take(',')) return true;
  const auto fraction = scan.ReadFraction();
  if (!fraction) return false;
  stamp.Millisecond = *fraction;
  return true;
}

// Z, or a sign and hours with minutes, with or without a colon between them;
// false only when an offset begins and is no offset.
bool ReadOffset(TextCursor& scan, IsoTimestamp& stamp) {
  if (scan.Take('Z') || scan.Take('z')) {
    stamp.OffsetMinutes = 0;
    return true;
  }
  // One blank is allowed before a signed offset. Without a sign, there is no offset and the read
  // still succeeds.
  scan.Take(' ');
  if (!scan.Peek('+') && !scan.Peek('-')) return true;
  stamp.OffsetMinutes = scan.ReadOffset();
  return stamp.OffsetMinutes.has_value();
}

// "T", or one blank with the hour right after it.
bool TakeTimeSeparator(TextCursor& scan) {
  if (scan.Take('T')) return true;
  // The probe is a copy of the cursor, so a blank that is not followed by a digit stays for the
  // closing SkipBlanks: "2024-03-05 " still reads as a date alone.
  TextCursor probe = scan;
  if (!probe.Take(' ') || !probe.PeekDigit()) return false;
  scan = probe;
  return true;
}

bool IsRealMoment(const IsoTimestamp& s) {
  return IsValidDate(s.Year, s.Month, s.Day) && ClockTime(s.Hour, s.Minute, s.Second, s.Millisecond);
}

}  // namespace

std::optional<IsoTimestamp> ReadIso8601(std::string_view text) {
  const std::string owned(text);
  TextCursor scan(owned);
  IsoTimestamp stamp;
  scan.SkipBlanks();
  if (!ReadDate(scan, stamp)) return std::nullopt;
  // Without a separator the text is a date alone. With one, both the time and the offset must
  // read.
  if (TakeTimeSeparator(scan) && !(ReadTime(scan, stamp) && ReadOffset(scan, stamp))) return std::nullopt;
  scan.SkipBlanks();
  if (!scan.AtEnd() || !IsRealMoment(stamp)) return std::nullopt;
  return stamp;
}

std::int64_t UnixSecondsOf(const IsoTimestamp& s) {
  using namespace std::chrono;
  const sys_days day{year{s.Year} / month{static_cast<unsigned>(s.Month)} / s.Day};
  const sys_seconds wall = day + hours{s.Hour} + minutes{s.Minute} + seconds{s.Second};
  // Subtracting the offset turns local wall time into UTC: with +01:00 (60 minutes), 10:00 becomes
  // 09:00 UTC. Milliseconds do not enter the result.
  return (wall - minutes{s.OffsetMinutes.value_or(0)}).time_since_epoch().count();
}

}  // namespace velmaron
