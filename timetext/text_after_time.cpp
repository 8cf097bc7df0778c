/*
 * Scans the text after a time for zone words and joins them into one ZoneWord. Blanks, digits and
 * marks are passed over. A letter, a byte beyond ASCII, or a sign before a digit that starts no
 * zone word gives nothing.
 */
#include "timetext/text_after_time.h"

#include "text/ascii_text.h"

namespace velmaron {

bool JoinZoneWord(ZoneWord& into, const ZoneWord& word) {
  if (word.OffsetMinutes) {
    // "+0100 UTC" reads 60 and then 0 minutes, so the join fails.
    if (into.OffsetMinutes && *into.OffsetMinutes != *word.OffsetMinutes) return false;
    into.OffsetMinutes = word.OffsetMinutes;
  }
  if (!word.Name.empty()) {
    if (!into.Name.empty() && into.Name != word.Name) return false;
    into.Name = word.Name;
  }
  return true;
}

std::optional<ZoneWord> ZoneAfterTime(const std::string& text, std::size_t pos,
                                      const TFormatSettings& settings) {
  ZoneWord found;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    if (const std::optional<ZoneWord> word = MatchZoneWord(text, pos, settings)) {
      if (!JoinZoneWord(found, *word)) return std::nullopt;
      pos += word->Length;
      continue;
    }
    const char c = text[pos];
    // A sign only gets here when MatchZoneWord read no offset at it, as in "+1" or "-123".
    const bool sign = (c == '+' || c == '-') && pos + 1 < text.size() && IsDigit(text[pos + 1]);
    if (sign || IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    ++pos;
  }
  return found;
}

}  // namespace velmaron
