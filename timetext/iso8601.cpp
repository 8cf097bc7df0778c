/*
 * Reads the ISO 8601 date-time forms with one pattern, built once and matched by the shared
 * matcher. IsoMeaning only checks that the fields make a real date and clock time, with no locale
 * involved, and returns an empty reading. StampOf therefore rebuilds the timestamp from the
 * matched fields. UnixSecondsOf converts such a timestamp to epoch seconds with the standard
 * chrono calendar.
 */
#include "timetext/iso8601.h"

#include <chrono>
#include <string>

#include "time/stamp.h"
#include "timetext/pattern_matcher.h"
#include "timetext/text_rules.h"

namespace velmaron {
namespace {

// A number of exactly this many digits.
Piece Digits(TimeField field, int digits) {
  Piece number = PieceOf(PieceKind::FixedNumber, field);
  number.Digits = digits;
  return number;
}

// With beforeDigit the mark counts only when a digit follows it, so a blank after the date is not
// taken for the date-time separator.
Piece Mark(const char* marks, bool beforeDigit = false) {
  Piece mark = PieceOf(PieceKind::OneOf);
  mark.Text = marks;
  mark.BeforeDigit = beforeDigit;
  return mark;
}

// Once skips this piece when the Offset field is already set, so an offset cannot follow a Z that
// Utc has read.
Piece OffsetUnlessZ() {
  Piece offset = PieceOf(PieceKind::Offset, TimeField::Offset);
  offset.Once = true;
  return offset;
}

// The date, then "T" or one blank with the hour right after it, the time,
// and Z, or an offset with or without a blank before it.
Pattern MakePattern() {
  PatternBuilder iso;
  iso.Add(Digits(TimeField::Year, 4)).Add(Mark("-")).Add(Digits(TimeField::Month, 2)).Add(Mark("-"));
  iso.Add(Digits(TimeField::Day, 2));
  iso.Open()
      .Add(Mark("T ", true))
      .Add(Digits(TimeField::Hour, 2))
      .Add(Mark(":"))
      .Add(Digits(TimeField::Minute, 2));
  // The fraction group nests inside the seconds group, so a fraction needs seconds: "11:44.5" is
  // not read.
  iso.Open().Add(Mark(":")).Add(Digits(TimeField::Second, 2));
  iso.Open().Add(Mark(".,")).Add(PieceOf(PieceKind::Fraction, TimeField::Millisecond)).Close().Close();
  iso.Open().Add(PieceOf(PieceKind::Utc, TimeField::Offset)).Close();
  // An optional blank before the offset, as in "2026-06-03 11:44:57 +02:00".
  iso.Open().Add(Mark(" ")).Close();
  iso.Open().Add(OffsetUnlessZ());
  // False: no blanks are skipped between pieces, so only the marks written above may stand between
  // fields.
  return iso.Build(false);
}

IsoTimestamp StampOf(const FieldValues& v) {
  // Unread fields become 0; the offset alone stays unset, so a text without one stays local time.
  const auto get = [&](TimeField field) { return ValueOf(v, field).value_or(0); };
  return IsoTimestamp{get(TimeField::Year),        get(TimeField::Month),        get(TimeField::Day),
                      get(TimeField::Hour),        get(TimeField::Minute),       get(TimeField::Second),
                      get(TimeField::Millisecond), ValueOf(v, TimeField::Offset)};
}

bool IsRealMoment(const IsoTimestamp& s) {
  return IsValidDate(s.Year, s.Month, s.Day) && ClockTime(s.Hour, s.Minute, s.Second, s.Millisecond);
}

// The fields are the moment, whatever the settings; only a real one is read.
class IsoMeaning : public Meaning {
 public:
  std::optional<StampReading> Of(const FieldValues& values) const override {
    if (!IsRealMoment(StampOf(values))) return std::nullopt;
    return StampReading{};
  }
};

}  // namespace

std::optional<IsoTimestamp> ReadIso8601(std::string_view text) {
  // Built on first use and kept; default settings do, since no piece here depends on the locale.
  static const Pattern pattern = MakePattern();
  static const TFormatSettings noSettings;
  const std::optional<PatternMatch> match =
      MatchPattern(std::string(text), pattern, noSettings, IsoMeaning());
  if (!match) return std::nullopt;
  return StampOf(match->Fields);
}

std::int64_t UnixSecondsOf(const IsoTimestamp& s) {
  using namespace std::chrono;
  const sys_days day{year{s.Year} / month{static_cast<unsigned>(s.Month)} / s.Day};
  const sys_seconds wall = day + hours{s.Hour} + minutes{s.Minute} + seconds{s.Second};
  // Local time minus the offset gives UTC: 12:00 at +02:00, which is 120 minutes, is 10:00 UTC. A
  // missing offset counts as 0.
  return (wall - minutes{s.OffsetMinutes.value_or(0)}).time_since_epoch().count();
}

}  // namespace velmaron
