/*
 * Maps one strftime conversion letter to the field it writes, plus flags for a name form, a
 * twelve-hour hour or a full year. Unlisted letters give the empty ConversionField.
 */
#include "timetext/strftime_fields.h"

namespace velmaron {

ConversionField FieldOfConversion(char letter) {
  switch (letter) {
    case 'd':
    case 'e': return {TimeField::Day};
    case 'm': return {TimeField::Month};
    case 'b':
    case 'B':
    case 'h': return {TimeField::Month, true};
    case 'y': return {TimeField::Year};
    case 'Y': return {TimeField::Year, false, false, true};
    case 'C': return {TimeField::Century};
    case 'I':
    case 'l': return {TimeField::Hour, false, true};
    case 'H':
    case 'k': return {TimeField::Hour};
    case 'M': return {TimeField::Minute};
    case 'S': return {TimeField::Second};
    case 'a':
    case 'A': return {TimeField::Weekday, true};
    case 'p':
    case 'P': return {TimeField::Afternoon, true};
    case 'Z': return {TimeField::ZoneName, true};
    case 'z': return {TimeField::Offset};
    // Composites such as x, T and c land here too, with Field left at Count.
    default: return {};
  }
}

}  // namespace velmaron
