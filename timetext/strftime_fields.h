// What each strftime conversion stands for in a moment: the one table that
// both the reading of the locale's own text and the settings worked out for
// the typed form go by.
#pragma once

#include "timetext/time_pattern.h"

namespace velmaron {

struct ConversionField {
  TimeField Field = TimeField::Count;  // Count: no field the reader knows
  bool Name = false;                   // a month or weekday written as a word
  bool TwelveHour = false;             // %I, %l
  bool FullYear = false;               // %Y
};

ConversionField FieldOfConversion(char letter);

}  // namespace velmaron
