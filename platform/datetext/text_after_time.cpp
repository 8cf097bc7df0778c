#include "platform/datetext/text_after_time.h"

#include "platform/text/ascii_text.h"
#include "platform/text/text_fold.h"

namespace velmaron {
namespace {

// A letter of any alphabet: ASCII letters and every byte beyond ASCII.
bool StartsWord(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// The length of the local time zone's name at pos ("CET", or "-03" in
// America/Sao_Paulo), standing as a word of its own; 0 when none stands there.
std::size_t ZoneNameAt(const std::string& text, std::size_t pos, const TFormatSettings& settings) {
  for (const std::string& name : settings.ZoneNames) {
    const std::size_t length = MatchNoCase(text, pos, name);
    const std::size_t end = pos + length;
    if (length > 0 && (end == text.size() || !(StartsWord(text[end]) || IsDigit(text[end])))) return length;
  }
  return 0;
}

}  // namespace

bool RestChangesNothing(const std::string& text, std::size_t pos, const TFormatSettings& settings) {
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    if (const std::size_t zone = ZoneNameAt(text, pos, settings)) {
      pos += zone;
      continue;
    }
    const char c = text[pos];
    const bool offset = (c == '+' || c == '-') && pos + 1 < text.size() && IsDigit(text[pos + 1]);
    if (offset || StartsWord(c)) return false;
    ++pos;
  }
  return true;
}

}  // namespace velmaron
