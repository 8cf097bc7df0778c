#include "timetext/pattern_matcher.h"

#include <array>
#include <utility>
#include <vector>

#include "timetext/piece_readers.h"
#include "timetext/text_rules.h"

namespace velmaron {
namespace {

bool Disagree(const StampReading& a, const StampReading& b) {
  return a.Moment != b.Moment || a.OffsetMinutes != b.OffsetMinutes || a.ZoneName != b.ZoneName;
}

class Matcher {
 public:
  Matcher(const std::string& text, const Pattern& pattern, const TFormatSettings& settings,
          const Meaning& meaning, std::vector<Candidate>& pool)
      : text_(text), pattern_(pattern), settings_(settings), meaning_(meaning), pool_(pool) {}

  std::optional<PatternMatch> Run() {
    FieldValues values;
    Match(0, SkipBlanks(text_, 0), values);
    if (ambiguous_ || steps_ > kMaxSteps) return std::nullopt;
    return found_;
  }

 private:
  // Far more than any locale's text takes; a text built to make the search
  // explode is refused instead.
  static constexpr int kMaxSteps = 20000;

  void Match(std::size_t index, std::size_t start, FieldValues& values) {
    if (ambiguous_) return;
    const std::vector<Piece>& pieces = pattern_.Pieces;
    if (index == pieces.size()) {
      if (++steps_ <= kMaxSteps) FinishAt(SkipBlanks(text_, start), values);
      return;
    }
    const Piece& piece = pieces[index];
    const std::size_t first = pool_.size();
    if (piece.Kind != PieceKind::Optional) {
      AddCandidates(piece, start, values);
      Follow(index, first, values);
    } else {
      // A group is read whenever its first piece can be, and only then.
      AddCandidates(pieces[index + 1], start, values);
      if (pool_.size() == first) {
        Match(piece.End, start, values);
      } else {
        Follow(index + 1, first, values);
      }
    }
    pool_.resize(first);
  }

  // The piece's readings, the longest first, onto the pool, which holds
  // those of every piece on the way here.
  void AddCandidates(const Piece& piece, std::size_t start, const FieldValues& values) {
    const std::size_t first = pool_.size();
    const std::size_t pos = pattern_.BlanksBetween ? SkipBlanks(text_, start) : start;
    CandidatesOf(piece, ReadingPlace{text_, settings_, values, start, pos}, pool_);
    for (std::size_t i = first + 1; i < pool_.size(); ++i) {
      for (std::size_t j = i; j > first && pool_[j - 1].End < pool_[j].End; --j)
        std::swap(pool_[j - 1], pool_[j]);
    }
  }

  // Reads on after each of the candidates from first on.
  void Follow(std::size_t index, std::size_t first, FieldValues& values) {
    if (++steps_ > kMaxSteps) return;
    for (std::size_t i = first, last = pool_.size(); i < last; ++i) {
      const Candidate candidate = pool_[i];
      Take(candidate, values, [&] { Match(index + 1, candidate.End, values); });
    }
  }

  // Sets the candidate's fields for the rest of the walk; a field read
  // twice must read alike.
  template <typename Next>
  void Take(const Candidate& candidate, FieldValues& values, const Next& next) {
    for (const FieldSetting& setting : candidate.Fills) {
      if (setting.Field == TimeField::Count) continue;
      const std::optional<FieldValue>& slot = Slot(values, setting.Field);
      if (slot && slot->Value != setting.Value) return;
    }
    std::array<std::optional<FieldValue>, 2> before;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const FieldSetting& setting = candidate.Fills[i];
      if (setting.Field == TimeField::Count) continue;
      before[i] = Slot(values, setting.Field);
      Slot(values, setting.Field) = FieldValue{setting.Value, candidate.Digits};
    }
    next();
    for (std::size_t i = before.size(); i-- > 0;) {
      if (candidate.Fills[i].Field != TimeField::Count) Slot(values, candidate.Fills[i].Field) = before[i];
    }
  }

  // The end of the text, or a zone after a time, which date '+%x %X %Z'
  // writes whether or not the locale's own time names one already.
  void FinishAt(std::size_t pos, FieldValues& values) {
    if (pos == text_.size()) {
      Finish(values);
      return;
    }
    if (!pattern_.ZoneMayFollow) return;
    const std::size_t first = pool_.size();
    AddCandidates(PieceOf(PieceKind::Zone), pos, values);
    for (std::size_t i = first, last = pool_.size(); i < last; ++i) {
      const Candidate zone = pool_[i];
      if (SkipBlanks(text_, zone.End) == text_.size()) Take(zone, values, [&] { Finish(values); });
    }
    pool_.resize(first);
  }

  void Finish(const FieldValues& values) {
    const std::optional<StampReading> reading = meaning_.Of(values);
    if (!reading) return;
    if (found_ && Disagree(found_->Reading, *reading)) ambiguous_ = true;
    found_ = PatternMatch{values, *reading};
  }

  const std::string& text_;
  const Pattern& pattern_;
  const TFormatSettings& settings_;
  const Meaning& meaning_;
  std::vector<Candidate>& pool_;
  std::optional<PatternMatch> found_;
  bool ambiguous_ = false;
  int steps_ = 0;
};

}  // namespace

std::optional<PatternMatch> MatchPattern(const std::string& text, const Pattern& pattern,
                                         const TFormatSettings& settings, const Meaning& meaning) {
  if (!pattern.Usable || pattern.Pieces.empty()) return std::nullopt;
  // Kept from one reading to the next: a reading leaves it as it found it.
  thread_local std::vector<Candidate> pool;
  return Matcher(text, pattern, settings, meaning, pool).Run();
}

}  // namespace velmaron
