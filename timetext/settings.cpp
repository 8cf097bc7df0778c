/*
 * Builds the default long-time picture and turns locale values into the separators and date
 * pictures the parse can match. Each function is a pure string transform on its own arguments;
 * none keeps state or calls another.
 */
#include "timetext/settings.h"

#include <cstring>

namespace velmaron {

// Markers go first or last only on a twelve-hour clock: (true, true, false) gives "hh:mm:ss AMPM",
// and (false, true, true) gives "AMPM h:mm:ss".
std::string BuildLongTimeFormat(bool leadingZeroHours, bool twelveHour, bool markerFirst) {
  std::string picture;
  if (twelveHour && markerFirst) picture += "AMPM ";
  picture += leadingZeroHours ? "hh" : "h";
  picture += ":mm:ss";
  if (twelveHour && !markerFirst) picture += " AMPM";
  return picture;
}

std::string SeparatorOrDefault(const char* localeValue, const std::string& fallback) {
  if (localeValue == nullptr) return fallback;
  // The parse and the pictures deal in single bytes; a longer separator
  // (a multibyte character, say) cannot be matched, so the default stands in.
  const std::size_t length = std::strlen(localeValue);
  return length <= 1 ? std::string(localeValue) : fallback;
}

std::string DateSeparatorAsShown(const char* localeValue, const std::string& fallback) {
  if (localeValue == nullptr) return fallback;
  const std::string value(localeValue);
  const std::size_t first = value.find_first_not_of(' ');
  // A value of only blanks ("  ") collapses to one blank. An empty value stays empty, meaning no
  // separator.
  if (first == std::string::npos) return value.empty() ? "" : " ";
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

std::string PictureWithPlainSeparators(const std::string& picture, const std::string& separator) {
  // A picture is changed only when the separator is longer than one byte and holds '/'.
  if (separator.size() < 2 || separator.find('/') == std::string::npos) return picture;
  std::string plain;
  char quote = 0;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (quote == 0 && picture.compare(i, separator.size(), separator) == 0) {
      plain += '/';
      i += separator.size();
      continue;
    }
    // A quote opens only outside quotes and closes only on the same character, so a separator
    // inside quoted text is copied unchanged.
    if (c == '\'' || c == '"') quote = quote == 0 ? c : (quote == c ? 0 : quote);
    plain += c;
    ++i;
  }
  return plain;
}

}  // namespace velmaron
