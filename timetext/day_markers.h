// The words for morning and afternoon on a twelve-hour clock, as the locale
// writes them and as people type them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "timetext/settings.h"

namespace velmaron {

struct MarkerMatch {
  bool Afternoon = false;
  std::size_t Length = 0;  // in bytes of the text
};

// The marker at pos: the locale's own or AM/PM, in any case, with or without
// dots and blanks ("p.m.", "P. M."), accents typed apart or not. Nothing when
// none stands there, or when the text fits morning and afternoon alike.
std::optional<MarkerMatch> MatchMarker(const std::string& text, std::size_t pos,
                                       const TFormatSettings& settings);

}  // namespace velmaron
