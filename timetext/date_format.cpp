/*
 * Writes a decoded moment through a picture of field letters. FormatFields walks the picture: it
 * copies quoted text, writes the locale's AM or PM string for ampm, and hands each run of one
 * repeated letter to a PictureWriter. It also turns / and : into the locale's separators. The
 * writer remembers the previous field, so m after h means minutes. It learns up front whether the
 * picture holds ampm, which puts every hour on the 12-hour clock.
 */
#include "timetext/date_format.h"

#include <cstddef>
#include <optional>

#include "text/ascii_text.h"
#include "time/calendar_fields.h"
#include "timetext/picture_text.h"

namespace velmaron {
namespace {

// Byte-wise and ASCII-only: for the letters of pictures.
bool StartsWithNoCase(const std::string& text, std::size_t pos, const std::string& word) {
  // An empty word never counts as a match.
  if (word.empty() || text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[pos + i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

std::string Padded(int value, std::size_t width) {
  // The sign goes before the zeros: -5 at width 2 gives "-05".
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

std::string Number1Or2(int value, std::size_t run) {
  // A single letter writes the number unpadded, while two or more pad it to two digits: 7 gives
  // "7" or "07".
  return run >= 2 ? Padded(value, 2) : std::to_string(value);
}

bool HasMarkerField(const std::string& picture) {
  for (std::size_t i = 0; i < picture.size();) {
    if (IsQuote(picture[i])) {
      i = SkipQuoted(picture, i);
    } else if (StartsWithNoCase(picture, i, "ampm")) {
      return true;
    } else {
      ++i;
    }
  }
  return false;
}

// Counts identical bytes while Field lowercases, so "dD" is two runs of 1, not one run of 2.
std::size_t RunLength(const std::string& picture, std::size_t pos) {
  std::size_t end = pos;
  while (end < picture.size() && picture[end] == picture[pos]) ++end;
  return end - pos;
}

class PictureWriter {
 public:
  PictureWriter(const TStampFields& fields, const TFormatSettings& settings, bool twelveHour)
      : f_(fields), settings_(settings), twelveHour_(twelveHour) {}

  // The text of the letter field c repeated run times; nothing when c is no field.
  std::optional<std::string> Field(char c, std::size_t run) {
    const char field = AsciiLower(c);
    // After an hour, m means minutes: "h:mm".
    const bool minutesAfterHour = field == 'm' && lastField_ == 'h';
    switch (field) {
      case 'y': {
        lastField_ = 'y';
        const int year = f_.Year + settings_.EraYearOffset;
        // On 2024, "yy" gives "24"; three or more letters give at least four digits. Both apply
        // the era offset first.
        return run <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
      }
      case 'm':
        // Only fields and markers change lastField_, so a separator between h and m, as in "h:mm",
        // keeps it. A marker in between resets it.
        lastField_ = minutesAfterHour ? 'n' : 'm';
        return minutesAfterHour ? Number1Or2(f_.Minute, run) : Month(run);
      case 'd': lastField_ = 'd'; return Day(run);
      case 'h': lastField_ = 'h'; return Number1Or2(ClockHour(), run);
      case 'n': lastField_ = 'n'; return Number1Or2(f_.Minute, run);
      case 's': lastField_ = 's'; return Number1Or2(f_.Second, run);
      default: return std::nullopt;
    }
  }

  std::string Marker() {
    lastField_ = 'a';
    return f_.Hour < 12 ? settings_.TimeAMString : settings_.TimePMString;
  }

 private:
  std::string Month(std::size_t run) const {
    if (run <= 2) return Number1Or2(f_.Month, run);
    // Three letters give the short name, four or more the long one, indexed from month 1.
    return run == 3 ? settings_.ShortMonthNames[f_.Month - 1] : settings_.LongMonthNames[f_.Month - 1];
  }

  std::string Day(std::size_t run) const {
    if (run <= 2) return Number1Or2(f_.Day, run);
    // DayOfWeek 1 is Sunday, so index 0 names Sunday.
    const int weekday = f_.DayOfWeek - 1;
    return run == 3 ? settings_.ShortDayNames[weekday] : settings_.LongDayNames[weekday];
  }

  int ClockHour() const {
    if (!twelveHour_) return f_.Hour;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    return f_.Hour % 12 == 0 ? 12 : f_.Hour % 12;
  }

  const TStampFields& f_;
  const TFormatSettings& settings_;
  bool twelveHour_;
  char lastField_ = 0;
};

std::string FormatFields(const std::string& picture, const TStampFields& fields,
                         const TFormatSettings& settings) {
  PictureWriter writer(fields, settings, HasMarkerField(picture));
  std::string text;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (IsQuote(c)) {
      const std::size_t closing = picture.find(c, i + 1);
      // An unclosed quote runs to the end of the picture.
      const std::size_t stop = closing == std::string::npos ? picture.size() : closing;
      text.append(picture, i + 1, stop - i - 1);
      i = SkipQuoted(picture, i);
    } else if (StartsWithNoCase(picture, i, "ampm")) {
      text += writer.Marker();
      i += 4;
    } else if (const std::size_t run = RunLength(picture, i); auto field = writer.Field(c, run)) {
      text += *field;
      i += run;
    } else {
      text += c == '/' ? settings.DateSeparator : c == ':' ? settings.TimeSeparator : std::string(1, c);
      ++i;
    }
  }
  return text;
}

}  // namespace

std::string FormatPicture(const std::string& picture, TStamp value, const TFormatSettings& settings) {
  return FormatFields(picture, DecodeStamp(value), settings);
}

std::string WithFullYear(const std::string& picture) {
  std::string full;
  for (std::size_t i = 0; i < picture.size();) {
    if (IsQuote(picture[i])) {
      const std::size_t end = SkipQuoted(picture, i);
      full.append(picture, i, end - i);
      i = end;
    } else if (AsciiLower(picture[i]) == 'y') {
      const std::size_t run = RunLength(picture, i);
      full += run <= 2 ? "yyyy" : picture.substr(i, run);
      i += run;
    } else {
      full += picture[i++];
    }
  }
  return full;
}

std::string FormatDefault(TStamp value, const TFormatSettings& settings) {
  const TStampFields fields = DecodeStamp(value);
  std::string text = FormatFields(settings.ShortDateFormat, fields, settings);
  // Milliseconds alone do not bring in the time part.
  if (fields.Hour != 0 || fields.Minute != 0 || fields.Second != 0) {
    text += ' ';
    text += FormatFields(settings.LongTimeFormat, fields, settings);
  }
  return text;
}

}  // namespace velmaron
