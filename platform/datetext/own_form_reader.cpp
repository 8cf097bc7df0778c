/*
 * Reads a text by the locale's own strftime formats, using a backtracking search. ReadOwnForm
 * tries patterns in a fixed order: the date and time formats joined by a blank, each whole-moment
 * format, the date format, and finally the time format. The first pattern that gives a reading
 * wins. For each pattern, a Matcher walks the pieces left to right, trying the candidate readings
 * of each piece longest first. It records numbers per Field in one Values array, which is restored
 * as the search backs out of each branch. Every complete walk becomes a moment in Finish, two
 * walks that disagree make the pattern's result empty, and a step budget bounds the search.
 */
#include "platform/datetext/own_form_reader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/datetext/day_markers.h"
#include "platform/datetext/own_form_pattern.h"
#include "platform/datetext/time_lexer.h"
#include "platform/datetext/zone_words.h"
#include "platform/text/text_fold.h"
#include "platform/time/calendar_fields.h"

namespace velmaron {
namespace {

using namespace own_form;

using Values = std::array<std::optional<int>, static_cast<std::size_t>(Field::Count)>;

// One way of reading a piece at a position: its value, the bytes it covers and, for zone
// candidates, the field it fills. operator< puts longer readings first, and stable_sort keeps
// readings of equal length in the order they were added.
struct Candidate {
  int Value;
  std::size_t Length;
  Field Sets = Field::Count;  // where it differs from the piece's own field
  bool operator<(const Candidate& other) const { return Length > other.Length; }  // longest first
};

// Walks the pieces over the text, trying every way each piece can be read,
// and keeps the moment the readings give: none, one, or two that disagree.
class Matcher {
 public:
  Matcher(const std::string& text, const TFormatSettings& settings, int currentYear)
      : text_(text), settings_(settings), currentYear_(currentYear) {}

  // All search state is reset here, so one Matcher can serve each pattern that ReadOwnForm tries.
  std::optional<StampReading> Read(const Pattern& pattern) {
    if (!pattern.Usable || pattern.Pieces.empty()) return std::nullopt;
    pattern_ = &pattern;
    found_.reset();
    ambiguous_ = false;
    steps_ = 0;
    Values values;
    Match(0, 0, values);
    // When the budget is exhausted, the result is empty even if a reading was found.
    if (ambiguous_ || steps_ > kMaxSteps) return std::nullopt;
    return found_;
  }

 private:
  // Far more than any locale's text takes; a text built to make the search
  // explode is refused instead.
  static constexpr int kMaxSteps = 20000;

  std::size_t SkipBlanks(std::size_t pos) const { return velmaron::SkipBlanks(text_, pos); }

  void Match(std::size_t index, std::size_t pos, Values& values) {
    // Every call counts as a step, and once the result is ambiguous nothing further is searched.
    if (ambiguous_ || ++steps_ > kMaxSteps) return;
    const std::vector<Piece>& pieces = pattern_->Pieces;
    if (index == pieces.size()) {
      // Blanks after the last piece are skipped before the end is checked.
      FinishAt(SkipBlanks(pos), values);
      return;
    }
    const Piece& piece = pieces[index];
    const std::size_t start = pos;
    pos = SkipBlanks(pos);
    // The blank the locale writes is there (an empty marker before it may
    // have been read already): without it, "1050" followed by a time would
    // pass for the year 105 and the hour 0.
    if (piece.What == Kind::Blanks) {
      if (pos > start || (start > 0 && text_[start - 1] == ' ')) Match(index + 1, pos, values);
      return;
    }
    if (piece.What == Kind::Literal) {
      // MatchNoCase gives the length matched, ignoring case. Zero means the literal is not there,
      // and this branch ends.
      const std::size_t length = MatchNoCase(text_, pos, piece.Text);
      if (length > 0) Match(index + 1, pos + length, values);
      return;
    }
    std::vector<Candidate> candidates = CandidatesAt(piece, pos);
    std::stable_sort(candidates.begin(), candidates.end());
    for (const Candidate& candidate : candidates) {
      // A zone candidate carries its own field (Offset or ZoneName), which overrides the piece's
      // field.
      const Field sets = candidate.Sets != Field::Count ? candidate.Sets : piece.Sets;
      // A reading that fills no field only moves the position on.
      if (sets == Field::Count) {
        Match(index + 1, pos + candidate.Length, values);
        continue;
      }
      std::optional<int>& slot = values[static_cast<std::size_t>(sets)];
      if (slot && *slot != candidate.Value) continue;  // a field read twice, differently
      const std::optional<int> before = slot;
      slot = candidate.Value;
      Match(index + 1, pos + candidate.Length, values);
      // The slot is restored after the recursion, so the next candidates and later branches see
      // the values as they were before this one.
      slot = before;
    }
  }

  // The end of the text, or a zone after a time, which date '+%x %X %Z'
  // writes whether or not the locale's own time names one already.
  void FinishAt(std::size_t pos, Values& values) {
    if (pos == text_.size()) {
      Finish(values);
      return;
    }
    // A trailing zone is accepted only in patterns that contain a time.
    if (!pattern_->Form.HasTime) return;
    const std::optional<Candidate> zone = ZoneCandidate(pos);
    // The zone must reach the end of the text, apart from blanks.
    if (!zone || SkipBlanks(pos + zone->Length) != text_.size()) return;
    std::optional<int>& slot = values[static_cast<std::size_t>(zone->Sets)];
    if (slot && *slot != zone->Value) return;
    const std::optional<int> before = slot;
    slot = zone->Value;
    Finish(values);
    slot = before;
  }

  // A name of the local zone (its index among the zone names), or an offset.
  std::optional<Candidate> ZoneCandidate(std::size_t pos) const {
    const std::optional<ZoneWord> word = MatchZoneWord(text_, pos, settings_, false);
    if (!word) return std::nullopt;
    if (word->OffsetMinutes) return Candidate{*word->OffsetMinutes, word->Length, Field::Offset};
    const auto& names = settings_.ZoneNames;
    const auto index = std::find(names.begin(), names.end(), word->Name) - names.begin();
    return Candidate{static_cast<int>(index), word->Length, Field::ZoneName};
  }

  std::vector<Candidate> CandidatesAt(const Piece& piece, std::size_t pos) const {
    std::vector<Candidate> candidates;
    switch (piece.What) {
      case Kind::Number: AddNumbers(piece, pos, candidates); break;
      case Kind::MonthName:
        for (const auto* names : {&settings_.LongMonthNames, &settings_.ShortMonthNames,
                                  &settings_.AltMonthNames, &settings_.ShortAltMonthNames}) {
          AddNames(*names, pos, 1, candidates);
        }
        break;
      case Kind::WeekdayName:
        AddNames(settings_.LongDayNames, pos, 0, candidates);
        AddNames(settings_.ShortDayNames, pos, 0, candidates);
        break;
      case Kind::Marker:
        if (const std::optional<MarkerMatch> marker = MatchMarker(text_, pos, settings_)) {
          // Afternoon is stored as 1 and morning as 0 in the piece's own field.
          candidates.push_back({marker->Afternoon ? 1 : 0, marker->Length});
        }
        // A locale without markers writes none where its format has one.
        if (settings_.TimeAMString.empty() && settings_.TimePMString.empty()) candidates.push_back({-1, 0});
        break;
      case Kind::Zone:
        if (const std::optional<Candidate> zone = ZoneCandidate(pos)) candidates.push_back(*zone);
        break;
      case Kind::Offset:
        if (const std::optional<ZoneWord> offset = MatchOffset(text_, pos)) {
          candidates.push_back({*offset->OffsetMinutes, offset->Length});
        }
        break;
      default: break;
    }
    return candidates;
  }

  void AddNumbers(const Piece& piece, std::size_t pos, std::vector<Candidate>& candidates) const {
    int value = 0;
    for (std::size_t length = 1;
         length <= static_cast<std::size_t>(piece.MaxDigits) && pos + length <= text_.size(); ++length) {
      const char c = text_[pos + length - 1];
      if (c < '0' || c > '9') break;
      value = value * 10 + (c - '0');
      candidates.push_back({value, length});
    }
    if (!piece.OwnDigits) return;
    // With OwnDigits, each of the locale's digit strings that stands at pos adds its index as the
    // value.
    for (std::size_t digit = 0; digit < settings_.AltDigits.size(); ++digit) {
      const std::string& own = settings_.AltDigits[digit];
      if (!own.empty() && text_.compare(pos, own.size(), own) == 0) {
        candidates.push_back({static_cast<int>(digit), own.size()});
      }
    }
  }

  template <std::size_t N>
  void AddNames(const std::array<std::string, N>& names, std::size_t pos, int first,
                std::vector<Candidate>& candidates) const {
    for (std::size_t i = 0; i < N; ++i) {
      // Blanks that pad a name (cmn_TW's " 3月") were skipped before it.
      const std::size_t start = names[i].find_first_not_of(' ');
      if (start == std::string::npos) continue;
      if (const std::size_t length =
              MatchNoCase(text_, pos, start == 0 ? names[i] : names[i].substr(start))) {
        // The name's index plus first gives months 1 to N and weekdays from 0.
        candidates.push_back({static_cast<int>(i) + first, length});
      }
    }
  }

  std::optional<TStamp> DateOf(const Values& v) const;
  std::optional<TStamp> TimeOf(const Values& v) const;

  void Finish(const Values& values) {
    const Shape& form = pattern_->Form;
    // The moment starts as the zero stamp, so a pattern with a time and no date yields just the
    // time.
    std::optional<TStamp> moment = 0.0;
    if (form.HasDate) moment = DateOf(values);
    if (moment && form.HasTime) {
      const std::optional<TStamp> time = TimeOf(values);
      // A time that fails drops the whole reading.
      moment = time ? std::optional<TStamp>(CombineDateTime(*moment, *time)) : std::nullopt;
    }
    if (!moment) return;
    StampReading reading{*moment, values[static_cast<std::size_t>(Field::Offset)], ""};
    if (const std::optional<int> name = values[static_cast<std::size_t>(Field::ZoneName)]) {
      reading.ZoneName = settings_.ZoneNames.at(static_cast<std::size_t>(*name));
    }
    // Walks that give equal readings are not ambiguous. Any difference in the moment, the offset
    // or the zone name is.
    if (found_ && (found_->Moment != reading.Moment || found_->OffsetMinutes != reading.OffsetMinutes ||
                   found_->ZoneName != reading.ZoneName)) {
      ambiguous_ = true;
    }
    found_ = reading;
  }

  const std::string& text_;
  const TFormatSettings& settings_;
  int currentYear_;
  const Pattern* pattern_ = nullptr;
  std::optional<StampReading> found_;
  bool ambiguous_ = false;
  int steps_ = 0;
};

// A field that was never read reads as -1.
int Get(const Values& v, Field field) { return v[static_cast<std::size_t>(field)].value_or(-1); }

std::optional<TStamp> Matcher::DateOf(const Values& v) const {
  const Shape& form = pattern_->Form;
  // Day and month are required, while a missing year means the current year.
  if (!v[static_cast<std::size_t>(Field::Day)] || !v[static_cast<std::size_t>(Field::Month)])
    return std::nullopt;
  int year = currentYear_;
  if (const std::optional<int> written = v[static_cast<std::size_t>(Field::Year)]) {
    if (const std::optional<int> century = v[static_cast<std::size_t>(Field::Century)]) {
      // With a century, the written year must have two digits: %C 20 and %y 24 give 2024.
      if (*written > 99) return std::nullopt;
      year = *century * 100 + *written;
    } else if (form.FullYear) {
      year = *written;
    } else {
      // A written value above 99 counts as three digits, otherwise as two. The era offset applies
      // only to %Ey.
      const int digits = *written > 99 ? 3 : 2;
      year = FullYear(*written, digits, currentYear_, form.EraYear ? settings_.EraYearOffset : 0);
    }
  }
  const std::optional<TStamp> date = RealDate(year, Get(v, Field::Month), Get(v, Field::Day));
  if (!date) return std::nullopt;
  // A weekday the text names must be the date's own.
  if (const std::optional<int> weekday = v[static_cast<std::size_t>(Field::Weekday)]) {
    // DayOfWeek is shifted down by one to match the weekday names, which are indexed from 0.
    if (DecodeStamp(*date).DayOfWeek - 1 != *weekday) return std::nullopt;
  }
  return date;
}

std::optional<TStamp> Matcher::TimeOf(const Values& v) const {
  int hour = Get(v, Field::Hour);
  const int marker = Get(v, Field::Afternoon);  // -1: none written
  const bool localeHasMarkers = !settings_.TimeAMString.empty() || !settings_.TimePMString.empty();
  // On a twelve-hour clock a marker converts the hour. When the locale has markers but none was
  // read, the hour could lie in either half of the day. On a 24-hour clock a marker must agree
  // with the hour: "15:00 PM" passes, while "03:00 PM" is refused.
  if (pattern_->Form.TwelveHour && marker >= 0) {
    const std::optional<int> full = HourOfHalfDay(hour, marker == 1);
    if (!full) return std::nullopt;
    hour = *full;
  } else if (pattern_->Form.TwelveHour && localeHasMarkers) {
    return std::nullopt;  // either half of the day
  } else if (marker >= 0 && (hour >= 12) != (marker == 1)) {
    return std::nullopt;
  }
  // A twelve-hour clock without markers is read on the 24-hour clock, as the typed form is.
  const int minute = std::max(Get(v, Field::Minute), 0), second = std::max(Get(v, Field::Second), 0);
  return ClockTime(hour, minute, second, 0);
}

Pattern Joined(const std::string& dateFormat, const std::string& timeFormat) {
  // The date and time formats become one pattern, separated by one blank.
  return PatternOf(dateFormat + " " + timeFormat);
}

}  // namespace

std::optional<StampReading> ReadOwnForm(const std::string& text, const TFormatSettings& settings,
                                        int currentYear) {
  const std::string& date = settings.OwnDateFormat;
  const std::string& time = settings.OwnTimeFormat;
  // With neither format set, there is nothing to try.
  if (date.empty() && time.empty()) return std::nullopt;
  Matcher matcher(text, settings, currentYear);
  if (!date.empty() && !time.empty()) {
    // The joined date and time pattern comes first, so a text holding both is read whole before
    // the parts are tried alone.
    if (auto reading = matcher.Read(Joined(date, time))) return reading;
  }
  for (const std::string& moment : settings.OwnMomentFormats) {
    if (auto reading = matcher.Read(PatternOf(moment))) return reading;
  }
  if (!date.empty()) {
    if (auto reading = matcher.Read(PatternOf(date))) return reading;
  }
  // The time format is the last pattern tried, so its result is returned as it is.
  if (!time.empty()) return matcher.Read(PatternOf(time));
  return std::nullopt;
}

}  // namespace velmaron
