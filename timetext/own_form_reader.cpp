/*
 * Tries the settings' own formats on the text one after another, each turned into a pattern and
 * read by the shared matcher, and returns the first reading found. OwnFormReader holds the text,
 * settings and current year so that every format is tried alike. It also hands the caller the
 * first reason any meaning gave for refusing fields.
 */
#include "timetext/own_form_reader.h"

#include "timetext/form_meaning.h"
#include "timetext/pattern_matcher.h"
#include "timetext/strftime_pattern.h"

namespace velmaron {
namespace {

class OwnFormReader {
 public:
  OwnFormReader(const std::string& text, const TFormatSettings& settings, int currentYear,
                const char*& refusal)
      : text_(text), settings_(settings), currentYear_(currentYear), refusal_(refusal) {}

  std::optional<StampReading> By(const std::string& format) const {
    const Pattern pattern = PatternOf(format);
    const FieldsMeaning meaning(pattern.Shape, settings_, currentYear_);
    const std::optional<PatternMatch> match = MatchPattern(text_, pattern, settings_, meaning);
    if (!match) {
      // Only the first reason is kept; a later format does not overwrite one already set.
      if (!refusal_) refusal_ = meaning.Refused();
      return std::nullopt;
    }
    return match->Reading;
  }

 private:
  const std::string& text_;
  const TFormatSettings& settings_;
  int currentYear_;
  const char*& refusal_;
};

}  // namespace

std::optional<StampReading> ReadOwnForm(const std::string& text, const TFormatSettings& settings,
                                        int currentYear, const char*& refusal) {
  const OwnFormReader read(text, settings, currentYear, refusal);
  const std::string& date = settings.OwnDateFormat;
  const std::string& time = settings.OwnTimeFormat;
  // With neither a date nor a time format, even the whole-moment formats are not tried.
  if (date.empty() && time.empty()) return std::nullopt;
  if (!date.empty() && !time.empty()) {
    // Order matters, as the first format that reads wins: date and time joined by one blank, then
    // the whole-moment formats, then the date alone, then the time alone.
    if (auto reading = read.By(date + " " + time)) return reading;
  }
  for (const std::string& moment : settings.OwnMomentFormats) {
    if (auto reading = read.By(moment)) return reading;
  }
  if (!date.empty()) {
    if (auto reading = read.By(date)) return reading;
  }
  if (!time.empty()) return read.By(time);
  return std::nullopt;
}

}  // namespace velmaron
