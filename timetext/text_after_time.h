// What may follow a typed time, and the zone it names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "timetext/settings.h"
#include "timetext/zone_words.h"

namespace velmaron {

// The zone words in the text from pos on, after a time and its marker (an
// empty ZoneWord when there are none); nothing when the rest would change
// the time. Numbers and marks are left alone ("13:44:55:12"), as they always
// were. Any other word could be a marker meant to change the hour, and a sign
// before a digit that is no offset a typing slip: neither is dropped. Two zone
// words that disagree name no one instant.
std::optional<ZoneWord> ZoneAfterTime(const std::string& text, std::size_t pos,
                                      const TFormatSettings& settings);

// Joins a zone word into what was read before; false when the two disagree.
bool JoinZoneWord(ZoneWord& into, const ZoneWord& word);

}  // namespace velmaron
