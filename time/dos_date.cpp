/*
 * Converts between the packed DOS date and TStamp. UnpackDosDate reads the bit fields and checks
 * them. DosDateToStamp builds a moment from those fields. StampToDosDate decodes a moment into
 * fields for PackDosDate, which checks only the year.
 */
#include "time/dos_date.h"

namespace velmaron {

std::optional<TStampFields> UnpackDosDate(TDosDate d) {
  TStampFields fields;
  fields.Year = kFirstDosYear + static_cast<int>(d >> 25);
  fields.Month = static_cast<int>((d >> 21) & 0x0F);
  fields.Day = static_cast<int>((d >> 16) & 0x1F);
  fields.Hour = static_cast<int>((d >> 11) & 0x1F);
  fields.Minute = static_cast<int>((d >> 5) & 0x3F);
  // The five stored bits count two-second steps, so a stored 31 would give 62 seconds, which the
  // check below refuses.
  fields.Second = static_cast<int>(d & 0x1F) * 2;
  if (!IsValidDate(fields.Year, fields.Month, fields.Day) || fields.Hour > 23 || fields.Minute > 59 ||
      fields.Second > 59) {
    return std::nullopt;
  }
  return fields;
}

TStamp DosDateToStamp(TDosDate d) {
  const std::optional<TStampFields> fields = UnpackDosDate(d);
  if (!fields) throw EConvertError("Invalid DOS date and time");
  return CombineDateTime(EncodeDate(fields->Year, fields->Month, fields->Day),
                         EncodeTime(fields->Hour, fields->Minute, fields->Second, 0));
}

TDosDate StampToDosDate(TStamp value) {
  const TStampFields f = DecodeStamp(value);
  return PackDosDate(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second);
}

TDosDate PackDosDate(int year, int month, int day, int hour, int minute, int second) {
  if (!IsDosYear(year)) return 0;
  // 1980-01-01 00:00:00 packs as 0x00210000: month 1 sits at bit 21, day 1 at bit 16, and every
  // other field is 0.
  return static_cast<TDosDate>(year - kFirstDosYear) << 25 | static_cast<TDosDate>(month) << 21 |
         static_cast<TDosDate>(day) << 16 | static_cast<TDosDate>(hour) << 11 |
         static_cast<TDosDate>(minute) << 5 | static_cast<TDosDate>(second / 2);
}

}  // namespace velmaron
