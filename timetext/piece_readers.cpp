#include "timetext/piece_readers.h"

#include <algorithm>
#include <optional>

#include "text/ascii_text.h"
#include "text/text_fold.h"
#include "timetext/day_markers.h"
#include "timetext/text_after_time.h"
#include "timetext/text_rules.h"
#include "timetext/zone_words.h"

namespace velmaron {
namespace {

using Candidates = std::vector<Candidate>;

Candidate At(std::size_t end, TimeField field = TimeField::Count, int value = 0, int digits = 0) {
  Candidate candidate;
  candidate.End = end;
  candidate.Digits = digits;
  candidate.Fills[0] = {field, value};
  return candidate;
}

bool DigitAt(const std::string& text, std::size_t pos) { return pos < text.size() && IsDigit(text[pos]); }

// The blank the format writes is there (an empty marker before it may have
// been read already): without it, "1050" followed by a time would pass for
// the year 105 and the hour 0.
void ReadBlanks(const ReadingPlace& at, Candidates& out) {
  if (at.Pos > at.Start || (at.Start > 0 && at.Text[at.Start - 1] == ' ')) out.push_back(At(at.Pos));
}

void ReadOneOf(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  if (at.Pos >= at.Text.size() || piece.Text.find(at.Text[at.Pos]) == std::string::npos) return;
  if (piece.BeforeDigit && !DigitAt(at.Text, at.Pos + 1)) return;
  out.push_back(At(at.Pos + 1));
}

// The separator; an empty one matches nothing, a blank one is the blanks
// before it.
std::optional<std::size_t> SeparatorEnd(const std::string& separator, const ReadingPlace& at) {
  if (separator.empty()) return std::nullopt;
  if (at.Text.compare(at.Pos, separator.size(), separator) == 0) return at.Pos + separator.size();
  if (separator == " " && at.Pos > at.Start) return at.Pos;
  return std::nullopt;
}

void ReadSeparator(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  const TFormatSettings& s = at.Settings;
  const std::string& separator = piece.Separator == SeparatorOf::Date ? s.DateSeparator : s.TimeSeparator;
  if (const std::optional<std::size_t> end = SeparatorEnd(separator, at)) out.push_back(At(*end));
}

// Each length up to the piece's digits is a reading, and with %O the
// locale's own digits.
void ReadNumbers(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  int value = 0;
  for (std::size_t end = at.Pos; end < at.Pos + piece.Digits && DigitAt(at.Text, end); ++end) {
    value = value * 10 + (at.Text[end] - '0');
    out.push_back(At(end + 1, piece.Field, value, static_cast<int>(end + 1 - at.Pos)));
  }
  if (!piece.OwnDigits) return;
  const std::vector<std::string>& own = at.Settings.AltDigits;
  for (std::size_t digit = 0; digit < own.size(); ++digit) {
    if (!own[digit].empty() && at.Text.compare(at.Pos, own[digit].size(), own[digit]) == 0) {
      out.push_back(At(at.Pos + own[digit].size(), piece.Field, static_cast<int>(digit)));
    }
  }
}

void ReadFixedNumber(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  const std::size_t digits = static_cast<std::size_t>(piece.Digits);
  if (at.Text.size() - at.Pos < digits) return;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!DigitAt(at.Text, at.Pos + i)) return;
    value = value * 10 + (at.Text[at.Pos + i] - '0');
  }
  out.push_back(At(at.Pos + digits, piece.Field, value, piece.Digits));
}

// A typed number stops once it reaches 1000: "12345" reads as 1234.
std::optional<Candidate> TypedNumberAt(const std::string& text, std::size_t pos, TimeField field) {
  int value = 0, digits = 0;
  for (; DigitAt(text, pos) && value < 1000; ++pos, ++digits) value = value * 10 + (text[pos] - '0');
  if (digits == 0) return std::nullopt;
  return At(pos, field, value, digits);
}

// A typed number of milliseconds: up to three digits as a number, as it
// always was ("55.5" is 5 ms), and any digits after them cut, as date
// --rfc-3339=ns and find write nine or ten.
std::optional<Candidate> MillisecondsAt(const std::string& text, std::size_t pos, TimeField field) {
  int value = 0, digits = 0;
  for (; DigitAt(text, pos); ++pos, ++digits) {
    if (digits < 3) value = value * 10 + (text[pos] - '0');
  }
  if (digits == 0) return std::nullopt;
  return At(pos, field, value, digits);
}

// One or more digits, of which the first three count as milliseconds.
void ReadFraction(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  int millisecond = 0;
  std::size_t end = at.Pos;
  for (; DigitAt(at.Text, end); ++end) {
    if (end - at.Pos < 3) millisecond = millisecond * 10 + (at.Text[end] - '0');
  }
  if (end == at.Pos) return;
  for (std::size_t digits = end - at.Pos; digits < 3; ++digits) millisecond *= 10;
  out.push_back(At(end, piece.Field, millisecond));
}

// The decimal separator and a number of milliseconds. Where no number
// follows, the separator may be the locale's text before a marker after the
// time, which must then be read there; it cannot be with a marker before.
void ReadDecimalPart(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  const std::optional<std::size_t> separator = SeparatorEnd(at.Settings.DecimalSeparator, at);
  if (!separator) {
    out.push_back(At(at.Start));
    return;
  }
  if (std::optional<Candidate> number =
          MillisecondsAt(at.Text, SkipBlanks(at.Text, *separator), piece.Field)) {
    out.push_back(*number);
  } else if (!ValueOf(at.Values, TimeField::Afternoon)) {
    out.push_back(At(at.Start, TimeField::MarkerLead, 1));
  }
}

template <std::size_t N>
void ReadNames(const std::array<std::string, N>& names, const ReadingPlace& at, TimeField field, int first,
               Candidates& out) {
  for (std::size_t i = 0; i < N; ++i) {
    // Blanks that pad a name (cmn_TW's " 3月") were skipped before it.
    const std::size_t start = names[i].find_first_not_of(' ');
    if (start == std::string::npos) continue;
    if (const std::size_t length =
            MatchNoCase(at.Text, at.Pos, start == 0 ? names[i] : names[i].substr(start))) {
      out.push_back(At(at.Pos + length, field, static_cast<int>(i) + first));
    }
  }
}

// The names of the C locale, for the forms programs write whatever the locale.
const TFormatSettings& NamesOf(const Piece& piece, const ReadingPlace& at) {
  static const TFormatSettings english;
  return piece.InEnglish ? english : at.Settings;
}

void ReadMonthName(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  const TFormatSettings& s = NamesOf(piece, at);
  for (const auto* names : {&s.LongMonthNames, &s.ShortMonthNames, &s.AltMonthNames, &s.ShortAltMonthNames}) {
    ReadNames(*names, at, piece.Field, 1, out);
  }
}

void ReadWeekdayName(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  ReadNames(NamesOf(piece, at).LongDayNames, at, piece.Field, 0, out);
  ReadNames(NamesOf(piece, at).ShortDayNames, at, piece.Field, 0, out);
}

// After a time, the locale's own text before a marker may stand in for the blank.
void ReadMarker(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  const TFormatSettings& s = at.Settings;
  std::size_t pos = at.Pos;
  const std::string& lead = s.MarkerSeparator;
  if (piece.AfterTime && !lead.empty() && at.Text.compare(pos, lead.size(), lead) == 0) {
    pos = SkipBlanks(at.Text, pos + lead.size());
  }
  if (const std::optional<MarkerMatch> marker = MatchMarker(at.Text, pos, s)) {
    out.push_back(At(pos + marker->Length, piece.Field, marker->Afternoon ? 1 : 0));
  }
  if (piece.MayBeUnwritten && s.TimeAMString.empty() && s.TimePMString.empty()) {
    out.push_back(At(at.Pos, piece.Field, -1));
  }
}

int ZoneNameIndex(const TFormatSettings& settings, const std::string& name) {
  const auto& names = settings.ZoneNames;
  return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

// A name of the local zone (its index among the zone names), or an offset.
void ReadZone(const ReadingPlace& at, Candidates& out) {
  const std::optional<ZoneWord> word = MatchZoneWord(at.Text, at.Pos, at.Settings, false);
  if (!word) return;
  const std::size_t end = at.Pos + word->Length;
  if (word->OffsetMinutes) {
    out.push_back(At(end, TimeField::Offset, *word->OffsetMinutes));
  } else {
    out.push_back(At(end, TimeField::ZoneName, ZoneNameIndex(at.Settings, word->Name)));
  }
}

void ReadOffset(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  if (const std::optional<ZoneWord> offset = MatchOffset(at.Text, at.Pos)) {
    out.push_back(At(at.Pos + offset->Length, piece.Field, *offset->OffsetMinutes));
  }
}

void ReadMailZone(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  if (const std::optional<ZoneWord> zone = MatchMailZone(at.Text, at.Pos)) {
    out.push_back(At(at.Pos + zone->Length, piece.Field, *zone->OffsetMinutes));
  }
}

// "(" up to the next ")": what mail writes there says nothing the zone did not.
void ReadComment(const ReadingPlace& at, Candidates& out) {
  if (at.Pos >= at.Text.size() || at.Text[at.Pos] != '(') return;
  const std::size_t closing = at.Text.find(')', at.Pos);
  if (closing != std::string::npos) out.push_back(At(closing + 1));
}

void ReadZoneWords(const ReadingPlace& at, Candidates& out) {
  const std::optional<ZoneWord> zone = ZoneAfterTime(at.Text, at.Start, at.Settings);
  if (!zone) return;
  Candidate rest = At(at.Text.size());
  if (zone->OffsetMinutes) rest.Fills[0] = {TimeField::Offset, *zone->OffsetMinutes};
  if (!zone->Name.empty()) rest.Fills[1] = {TimeField::ZoneName, ZoneNameIndex(at.Settings, zone->Name)};
  out.push_back(rest);
}

}  // namespace

void CandidatesOf(const Piece& piece, const ReadingPlace& at, Candidates& out) {
  if (piece.Once && ValueOf(at.Values, piece.Field)) return;
  switch (piece.Kind) {
    case PieceKind::Blanks: ReadBlanks(at, out); break;
    case PieceKind::Literal:
      if (const std::size_t length = MatchNoCase(at.Text, at.Pos, piece.Text))
        out.push_back(At(at.Pos + length));
      break;
    case PieceKind::OneOf: ReadOneOf(piece, at, out); break;
    case PieceKind::Separator: ReadSeparator(piece, at, out); break;
    case PieceKind::Number: ReadNumbers(piece, at, out); break;
    case PieceKind::FixedNumber: ReadFixedNumber(piece, at, out); break;
    case PieceKind::TypedNumber:
      if (std::optional<Candidate> number = TypedNumberAt(at.Text, at.Pos, piece.Field))
        out.push_back(*number);
      break;
    case PieceKind::Fraction: ReadFraction(piece, at, out); break;
    case PieceKind::DecimalPart: ReadDecimalPart(piece, at, out); break;
    case PieceKind::MonthName: ReadMonthName(piece, at, out); break;
    case PieceKind::WeekdayName: ReadWeekdayName(piece, at, out); break;
    case PieceKind::Marker: ReadMarker(piece, at, out); break;
    case PieceKind::Zone: ReadZone(at, out); break;
    case PieceKind::Offset: ReadOffset(piece, at, out); break;
    case PieceKind::Utc:
      if (at.Pos < at.Text.size() && (at.Text[at.Pos] == 'Z' || at.Text[at.Pos] == 'z'))
        out.push_back(At(at.Pos + 1, piece.Field, 0));
      break;
    case PieceKind::MailZone: ReadMailZone(piece, at, out); break;
    case PieceKind::Comment: ReadComment(at, out); break;
    case PieceKind::ZoneWords: ReadZoneWords(at, out); break;
    case PieceKind::Optional: break;
  }
}

}  // namespace velmaron
