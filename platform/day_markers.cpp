#include "platform/day_markers.h"

#include "platform/text_fold.h"

namespace velmaron {

std::optional<MarkerMatch> MatchMarker(const std::string& text, std::size_t pos, const TFormatSettings& settings) {
  static const std::string Am = "AM", Pm = "PM";
  const struct {
    const std::string& Text;
    bool Afternoon;
  } markers[] = {{settings.TimeAMString, false}, {Am, false}, {settings.TimePMString, true}, {Pm, true}};
  // Markers may begin alike ("V" and "VV") or differ only in case: the
  // longest match wins, then the one typed exactly as the locale writes it;
  // a text that still fits morning and afternoon alike is not read at all.
  std::optional<MarkerMatch> best;
  bool bestExact = false, tied = false;
  for (const auto& marker : markers) {
    const std::size_t length = MatchSpelling(text, pos, marker.Text);
    if (length == 0) continue;
    const bool exact = text.compare(pos, length, marker.Text) == 0;
    const std::size_t bestLength = best ? best->Length : 0;
    if (length > bestLength || (length == bestLength && exact && !bestExact)) {
      best = MarkerMatch{marker.Afternoon, length};
      bestExact = exact;
      tied = false;
    } else if (length == bestLength && exact == bestExact && marker.Afternoon != best->Afternoon) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return best;
}

}  // namespace velmaron
