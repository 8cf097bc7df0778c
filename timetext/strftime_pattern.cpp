/*
 * Turns a strftime format into a Pattern of pieces. Tokenize splits the format. Runs of literal
 * characters merge into one Literal or Blanks piece. Each conversion, classified by
 * FieldOfConversion, becomes a number, name, marker, zone or offset piece, and Shape records
 * whether a date, time, full year, twelve-hour hour or era year appeared. A conversion the reader
 * cannot take clears Usable, but the walk still goes on to the end.
 */
#include "timetext/strftime_pattern.h"

#include "text/ascii_text.h"
#include "timetext/strftime_fields.h"
#include "timetext/strftime_tokens.h"

namespace velmaron {
namespace {

void AddNumber(const FormatToken& token, TimeField field, int digits, Pattern& pattern) {
  Piece piece = PieceOf(PieceKind::Number, field);
  piece.Digits = digits;
  // The O modifier (%Om) flags the number as written in the locale's own digits.
  piece.OwnDigits = token.Modifier == 'O';
  pattern.Pieces.push_back(piece);
}

// The piece a conversion reads; false for one the reader does not know.
bool AddConversion(const FormatToken& token, Pattern& pattern) {
  const ConversionField conversion = FieldOfConversion(token.Letter);
  FormShape& shape = pattern.Shape;
  switch (conversion.Field) {
    case TimeField::Day:
    case TimeField::Month:
    // The century counts as part of a date and is read as a two-digit number.
    case TimeField::Century:
      shape.HasDate = true;
      if (conversion.Name) {
        pattern.Pieces.push_back(PieceOf(PieceKind::MonthName, conversion.Field));
      } else {
        AddNumber(token, conversion.Field, 2, pattern);
      }
      return true;
    case TimeField::Year:
      // %EY is an era's name and year.
      if (conversion.FullYear && token.Modifier == 'E') return false;
      shape.HasDate = true;
      shape.FullYear = shape.FullYear || conversion.FullYear;
      // Only %y and %Ey set EraYear, and the last of them wins. So %Ey reads four digits, %y two,
      // and %Y four without touching EraYear.
      if (!conversion.FullYear) shape.EraYear = token.Modifier == 'E';
      AddNumber(token, TimeField::Year, conversion.FullYear || shape.EraYear ? 4 : 2, pattern);
      return true;
    case TimeField::Hour:
      shape.HasTime = true;
      shape.TwelveHour = shape.TwelveHour || conversion.TwelveHour;
      // The hour falls through so that it is read as a two-digit number, like minutes and seconds.
      [[fallthrough]];
    case TimeField::Minute:
    case TimeField::Second: AddNumber(token, conversion.Field, 2, pattern); return true;
    case TimeField::Weekday:
      pattern.Pieces.push_back(PieceOf(PieceKind::WeekdayName, TimeField::Weekday));
      return true;
    case TimeField::Afternoon: {
      Piece marker = PieceOf(PieceKind::Marker, TimeField::Afternoon);
      marker.MayBeUnwritten = true;
      pattern.Pieces.push_back(marker);
      return true;
    }
    case TimeField::ZoneName:
      pattern.Pieces.push_back(PieceOf(PieceKind::Zone, TimeField::ZoneName));
      return true;
    case TimeField::Offset:
      pattern.Pieces.push_back(PieceOf(PieceKind::Offset, TimeField::Offset));
      return true;
    default: return false;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void AddLiteral(char c, Pattern& pattern) {
  std::vector<Piece>& pieces = pattern.Pieces;
  const PieceKind kind = IsBlank(c) ? PieceKind::Blanks : PieceKind::Literal;
  // A new piece starts only when the kind changes, so "%H.%M" gives Number, Literal ".", Number.
  // Blank pieces store no text, so two blanks or a tab give the same piece.
  if (pieces.empty() || pieces.back().Kind != kind) pieces.push_back(PieceOf(kind));
  if (kind == PieceKind::Literal) pieces.back().Text += c;
}

}  // namespace

Pattern PatternOf(const std::string& format) {
  Pattern pattern;
  for (const FormatToken& token : Tokenize(format)) {
    if (!token.IsConversion) {
      AddLiteral(token.Literal, pattern);
    } else if (!IsAsciiLetter(token.Letter)) {
      // No conversion at all ("%1 " in fo_FO): strftime writes it as it stands.
      for (const char c : token.Source) AddLiteral(c, pattern);
    } else if (!AddConversion(token, pattern)) {
      // The failed conversion adds no piece.
      pattern.Usable = false;
    }
  }
  // A zone word may follow the text only when the format has a time.
  pattern.ZoneMayFollow = pattern.Shape.HasTime;
  return pattern;
}

}  // namespace velmaron
