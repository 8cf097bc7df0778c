// The one matcher every form of time text is read by: it walks a pattern's
// pieces over the text, every way each piece can be read, and keeps the
// moment the readings give.
#pragma once

#include <optional>
#include <string>

#include "timetext/field_values.h"
#include "timetext/settings.h"
#include "timetext/stamp_reading.h"
#include "timetext/time_pattern.h"

namespace velmaron {

// What a form's fields come to: the reading, or nothing when they name no
// moment (a date that does not exist, a weekday that is not the date's).
class Meaning {
 public:
  virtual ~Meaning() = default;
  virtual std::optional<StampReading> Of(const FieldValues& values) const = 0;

  // Why fields that fit the form were refused (kNoYear ...); null when none
  // was, or none with a reason worth telling.
  const char* Refused() const { return refused_; }

 protected:
  void Refuse(const char* reason) const { refused_ = reason; }

 private:
  mutable const char* refused_ = nullptr;
};

struct PatternMatch {
  FieldValues Fields;
  StampReading Reading;
};

// The whole text read by the pattern: the one reading its meaning gives;
// nothing when there is none, when two readings disagree, or when the
// search would take far more steps than any real text does.
std::optional<PatternMatch> MatchPattern(const std::string& text, const Pattern& pattern,
                                         const TFormatSettings& settings, const Meaning& meaning);

}  // namespace velmaron
