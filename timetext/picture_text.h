// The letters and quotes of a date-time picture, as the reader and the writer
// of moments both walk it.
#pragma once

#include <cstddef>
#include <string>

#include "text/ascii_text.h"

namespace velmaron {

inline bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The position just after the quoted text opening at pos (the end of the
// picture when the quote is never closed).
inline std::size_t SkipQuoted(const std::string& picture, std::size_t pos) {
  const std::size_t closing = picture.find(picture[pos], pos + 1);
  return closing == std::string::npos ? picture.size() : closing + 1;
}

}  // namespace velmaron
