#include "timetext/strftime_pattern.h"

#include "text/ascii_text.h"
#include "timetext/strftime_tokens.h"

namespace velmaron {
namespace {

Piece NumberPiece(Field field, int digits, bool ownDigits) {
  Piece piece = PieceOf(Kind::Number, field);
  piece.Digits = digits;
  piece.OwnDigits = ownDigits;
  return piece;
}

// The piece a conversion reads; false for one the reader does not know.
bool AddConversion(const FormatToken& token, Pattern& pattern) {
  Shape& form = pattern.Form;
  const auto number = [&](Field field, int maxDigits) {
    pattern.Pieces.push_back(NumberPiece(field, maxDigits, token.Modifier == 'O'));
    return true;
  };
  const auto add = [&](Kind kind, Field field) {
    pattern.Pieces.push_back(PieceOf(kind, field));
    return true;
  };
  switch (token.Letter) {
    case 'd':
    case 'e': form.HasDate = true; return number(Field::Day, 2);
    case 'm': form.HasDate = true; return number(Field::Month, 2);
    case 'b':
    case 'B':
    case 'h': form.HasDate = true; return add(Kind::MonthName, Field::Month);
    case 'y':
      form.HasDate = true;
      form.EraYear = token.Modifier == 'E';
      return number(Field::Year, form.EraYear ? 4 : 2);
    case 'Y':
      if (token.Modifier == 'E') return false;  // an era's name and year
      form.HasDate = form.FullYear = true;
      return number(Field::Year, 4);
    case 'C': form.HasDate = true; return number(Field::Century, 2);
    case 'I':
    case 'l': form.TwelveHour = true; [[fallthrough]];
    case 'H':
    case 'k': form.HasTime = true; return number(Field::Hour, 2);
    case 'M': return number(Field::Minute, 2);
    case 'S': return number(Field::Second, 2);
    case 'a':
    case 'A': return add(Kind::WeekdayName, Field::Weekday);
    case 'p':
    case 'P': {
      Piece marker = PieceOf(Kind::Marker, Field::Afternoon);
      marker.MayBeUnwritten = true;
      pattern.Pieces.push_back(marker);
      return true;
    }
    case 'Z': return add(Kind::Zone, Field::ZoneName);
    case 'z': return add(Kind::Offset, Field::Offset);
    default: return false;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void AddLiteral(char c, Pattern& pattern) {
  std::vector<Piece>& pieces = pattern.Pieces;
  const Kind kind = IsBlank(c) ? Kind::Blanks : Kind::Literal;
  if (pieces.empty() || pieces.back().What != kind) pieces.push_back(PieceOf(kind));
  if (kind == Kind::Literal) pieces.back().Text += c;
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
      pattern.Usable = false;
    }
  }
  pattern.ZoneMayFollow = pattern.Form.HasTime;
  return pattern;
}

}  // namespace velmaron
