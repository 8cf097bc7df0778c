#include "timetext/day_markers.h"

#include <tuple>

#include "text/text_fold.h"

namespace velmaron {

std::optional<MarkerMatch> MatchMarker(const std::string& text, std::size_t pos,
                                       const TFormatSettings& settings) {
  static const std::string Am = "AM", Pm = "PM";
  const struct {
    const std::string& Text;
    bool Afternoon;
    bool Own;
  } markers[] = {{settings.TimeAMString, false, true},
                 {Am, false, false},
                 {settings.TimePMString, true, true},
                 {Pm, true, false}};
  // Markers may begin alike ("V" and "VV") or differ only in case: the
  // longest match wins, then the one typed exactly as written, then the
  // locale's own over the English stand-ins (so that the locale's own text
  // always reads back); a text that still fits morning and afternoon alike
  // is not read at all.
  std::optional<MarkerMatch> best;
  std::tuple<std::size_t, bool, bool> bestRank{0, false, false};
  bool tied = false;
  for (const auto& marker : markers) {
    const std::size_t length = MatchSpelling(text, pos, marker.Text);
    if (length == 0) continue;
    const bool exact = text.compare(pos, length, marker.Text) == 0;
    const std::tuple<std::size_t, bool, bool> rank{length, exact, marker.Own};
    if (rank > bestRank) {
      best = MarkerMatch{marker.Afternoon, length};
      bestRank = rank;
      tied = false;
    } else if (rank == bestRank && marker.Afternoon != best->Afternoon) {
      tied = true;
    }
  }
  if (tied) return std::nullopt;
  return best;
}

}  // namespace velmaron
