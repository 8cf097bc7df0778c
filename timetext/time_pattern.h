// Time text as patterns: the pieces every form of a moment is read by (the
// typed form, the locale's own strftime forms, ISO 8601), and the fields
// their numbers and words fill in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmaron {

enum class TimeField {
  Day,
  Month,
  Year,
  Century,
  Hour,
  Minute,
  Second,
  Millisecond,
  Weekday,
  Afternoon,
  Offset,
  ZoneName,
  // The typed form's date numbers as they stand; the picture says which is which.
  FirstNumber,
  SecondNumber,
  ThirdNumber,
  // The decimal separator stood where the locale's text before a marker does.
  MarkerLead,
  Count
};

// What a piece reads.
enum class PieceKind {
  Blanks,       // the blanks a format writes
  Literal,      // a format's own text, in any case
  OneOf,        // one of the characters of Text, exactly
  Separator,    // a separator of the settings
  Number,       // 1 to Digits digits, each length a reading (and %O's own digits)
  FixedNumber,  // exactly Digits digits
  TypedNumber,  // digits until the number reaches 1000
  Fraction,     // digits of a second's fraction, cut or padded to milliseconds
  DecimalPart,  // the typed form's decimal separator and milliseconds
  MonthName,    // any of the locale's month names
  WeekdayName,  // any of its weekday names
  Marker,       // a morning or afternoon marker
  Zone,         // a name of the local zone, or an offset
  Offset,       // a signed offset from UTC
  MailZone,     // RFC 5322's zone: an offset, or a name of the older mail (UT, GMT, EST ... PDT, Z)
  Comment,      // RFC 5322's comment in brackets, "(CEST)"
  Utc,          // Z: offset 0
  ZoneWords,    // the rest of a typed text: zone words amid numbers and marks
  Optional,     // a group, up to End, read when its first piece can be
};

// Which of the settings' separators a Separator piece reads.
enum class SeparatorOf { Date, Time };

struct Piece {
  PieceKind Kind = PieceKind::Literal;
  TimeField Field = TimeField::Count;  // the field its reading fills; Count: none
  std::string Text;                    // Literal, OneOf
  int Digits = 2;                      // Number, FixedNumber
  SeparatorOf Separator = SeparatorOf::Date;
  bool OwnDigits = false;       // Number: %O, the locale's digits too
  bool InEnglish = false;       // MonthName, WeekdayName: the C locale's names, in every locale
  bool BeforeDigit = false;     // OneOf: only where a digit follows
  bool AfterTime = false;       // Marker: the locale's text before a marker may lead it
  bool MayBeUnwritten = false;  // Marker: a locale without markers writes none
  // A field read already is not read again here: the piece is passed over.
  bool Once = false;
  std::size_t End = 0;  // Optional: the index just past the group
};

inline Piece PieceOf(PieceKind kind, TimeField field = TimeField::Count) {
  Piece piece;
  piece.Kind = kind;
  piece.Field = field;
  return piece;
}

// How a form's fields are to be understood.
struct FormShape {
  bool HasDate = false, HasTime = false;
  bool TwelveHour = false;  // %I or %l
  bool FullYear = false;    // %Y
  bool EraYear = false;     // %Ey
  // A form that may write no year is read in the current one; a program's
  // form without its year is refused.
  bool YearRequired = false;
};

struct Pattern {
  std::vector<Piece> Pieces;
  FormShape Shape;
  bool Usable = true;
  // Blanks may stand before any piece (ISO 8601 allows them only at its ends).
  bool BlanksBetween = true;
  // A zone word may follow the last piece, where the format writes a time.
  bool ZoneMayFollow = false;
};

// Builds a pattern piece by piece; Open and Close bracket an optional group.
class PatternBuilder {
 public:
  PatternBuilder& Add(Piece piece);
  PatternBuilder& Open();
  PatternBuilder& Close();
  Pattern Build(bool blanksBetween);

 private:
  Pattern pattern_;
  std::vector<std::size_t> open_;
};

}  // namespace velmaron
