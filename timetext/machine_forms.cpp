#include "timetext/machine_forms.h"

#include <vector>

#include "timetext/form_meaning.h"
#include "timetext/pattern_matcher.h"

namespace velmaron {
namespace {

Piece English(PieceKind kind, TimeField field) {
  Piece name = PieceOf(kind, field);
  name.InEnglish = true;
  return name;
}

Piece Number(TimeField field, int digits, PieceKind kind = PieceKind::Number) {
  Piece number = PieceOf(kind, field);
  number.Digits = digits;
  return number;
}

Piece Fixed(TimeField field, int digits) { return Number(field, digits, PieceKind::FixedNumber); }

Piece Mark(const char* marks) {
  Piece mark = PieceOf(PieceKind::OneOf);
  mark.Text = marks;
  return mark;
}

Piece Blanks() { return PieceOf(PieceKind::Blanks); }

// hh:mm, then :ss with a fraction of any length, cut to milliseconds.
void AddClock(PatternBuilder& builder, bool fraction) {
  builder.Add(Number(TimeField::Hour, 2)).Add(Mark(":")).Add(Number(TimeField::Minute, 2));
  builder.Open().Add(Mark(":")).Add(Number(TimeField::Second, 2));
  if (fraction)
    builder.Open().Add(Mark(".,")).Add(PieceOf(PieceKind::Fraction, TimeField::Millisecond)).Close();
  builder.Close();
}

// A date and a time with a year of four digits, which must be there.
Pattern Shaped(PatternBuilder& builder, bool blanksBetween) {
  Pattern pattern = builder.Build(blanksBetween);
  pattern.Shape.HasDate = pattern.Shape.HasTime = true;
  pattern.Shape.FullYear = pattern.Shape.YearRequired = true;
  return pattern;
}

// "Wed Jun  3 11:44:57 CEST 2026" (date in the C locale), "Wed Jun  3
// 11:44:57 2026" (%c, ctime, find's %t with ".0123456789"), "Wed Jun 3
// 11:44:57 2026 +0200" (git). Without the year, syslog's and ls -l's.
Pattern CLocaleDate(bool withYear) {
  PatternBuilder builder;
  builder.Open().Add(English(PieceKind::WeekdayName, TimeField::Weekday)).Add(Blanks()).Close();
  builder.Add(English(PieceKind::MonthName, TimeField::Month)).Add(Blanks());
  builder.Add(Number(TimeField::Day, 2)).Add(Blanks());
  AddClock(builder, true);
  if (withYear) {
    builder.Open().Add(PieceOf(PieceKind::Zone, TimeField::ZoneName)).Close();
    builder.Add(Blanks()).Add(Fixed(TimeField::Year, 4));
    builder.Open().Add(PieceOf(PieceKind::Offset, TimeField::Offset)).Close();
  } else {
    builder.Open().Add(Blanks()).Add(PieceOf(PieceKind::Zone, TimeField::ZoneName)).Close();
  }
  return Shaped(builder, true);
}

// RFC 5322: "Wed, 03 Jun 2026 11:44:57 +0200", the weekday and the seconds
// optional, a zone of the older mail ("EST", "GMT") and a comment allowed.
Pattern MailDate() {
  PatternBuilder builder;
  builder.Open().Add(English(PieceKind::WeekdayName, TimeField::Weekday)).Add(Mark(",")).Close();
  builder.Add(Number(TimeField::Day, 2)).Add(Blanks()).Add(English(PieceKind::MonthName, TimeField::Month));
  builder.Add(Blanks()).Add(Fixed(TimeField::Year, 4)).Add(Blanks());
  AddClock(builder, false);
  builder.Add(Blanks()).Add(PieceOf(PieceKind::MailZone, TimeField::Offset));
  builder.Open().Add(PieceOf(PieceKind::Comment)).Close();
  return Shaped(builder, true);
}

// EXIF: "2026:06:03 11:44:57", a fraction and an offset after it as phones
// and exiftool write them ("11:44:57.99+02:00").
Pattern ExifDate() {
  PatternBuilder builder;
  builder.Add(Fixed(TimeField::Year, 4)).Add(Mark(":")).Add(Fixed(TimeField::Month, 2)).Add(Mark(":"));
  builder.Add(Fixed(TimeField::Day, 2)).Add(Mark(" "));
  builder.Add(Fixed(TimeField::Hour, 2)).Add(Mark(":")).Add(Fixed(TimeField::Minute, 2)).Add(Mark(":"));
  builder.Add(Fixed(TimeField::Second, 2));
  builder.Open().Add(Mark(".")).Add(PieceOf(PieceKind::Fraction, TimeField::Millisecond)).Close();
  builder.Open().Add(PieceOf(PieceKind::Utc, TimeField::Offset)).Close();
  builder.Open().Add(PieceOf(PieceKind::Offset, TimeField::Offset)).Close();
  return Shaped(builder, false);
}

const std::vector<Pattern>& MachinePatterns() {
  static const std::vector<Pattern> patterns{CLocaleDate(true), MailDate(), ExifDate(), CLocaleDate(false)};
  return patterns;
}

}  // namespace

std::optional<StampReading> ReadMachineForm(const std::string& text, const TFormatSettings& settings,
                                            const char*& refusal) {
  for (const Pattern& pattern : MachinePatterns()) {
    // The year of the clock plays no part: every form read here writes one.
    const FieldsMeaning meaning(pattern.Shape, settings, 0);
    if (const std::optional<PatternMatch> match = MatchPattern(text, pattern, settings, meaning)) {
      return match->Reading;
    }
    if (!refusal) refusal = meaning.Refused();
  }
  return std::nullopt;
}

}  // namespace velmaron
