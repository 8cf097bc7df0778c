// The locale's own strftime formats as patterns: the pieces a text is read
// by, and what their numbers mean together.
#pragma once

#include <string>
#include <vector>

namespace velmaron::own_form {

enum class Field {
  Day,
  Month,
  Year,
  Century,
  Hour,
  Minute,
  Second,
  Weekday,
  Afternoon,
  Offset,
  ZoneName,
  Count
};

// What a piece of the format reads.
enum class Kind { Blanks, Literal, Number, MonthName, WeekdayName, Marker, Zone, Offset };

struct Piece {
  Kind What = Kind::Literal;
  std::string Text;  // literals
  Field Sets = Field::Count;
  int MaxDigits = 2;
  bool OwnDigits = false;  // %O: the locale's digits too
};

// How the pieces' numbers are to be understood.
struct Shape {
  bool HasDate = false, HasTime = false;
  bool TwelveHour = false;  // %I or %l
  bool FullYear = false;    // %Y
  bool EraYear = false;     // %Ey
};

struct Pattern {
  std::vector<Piece> Pieces;
  Shape Form;
  bool Usable = true;
};

// The pattern of a strftime format, composites expanded; not Usable when it
// holds a conversion the reader does not know.
Pattern PatternOf(const std::string& format);

}  // namespace velmaron::own_form
