// The words after a time that say which instant it is: an offset from UTC
// (+0100, +01:00), UTC, GMT or Z, or a name of the local zone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "timetext/settings.h"

namespace velmaron {

struct ZoneWord {
  std::optional<int> OffsetMinutes;  // east of UTC: an offset, or UTC, GMT and Z
  std::string Name;                  // a local zone's name, as the settings spell it
  std::size_t Length = 0;            // in bytes of the text
};

// A sign, two digits of hours below 24 and two of minutes below 60, with or
// without a colon between them, as %z and ISO 8601 write them.
std::optional<ZoneWord> MatchOffset(std::string_view text, std::size_t pos);

// RFC 5322's zone at pos: an offset, or a name its older mail used (UT, GMT,
// EST, EDT, CST, CDT, MST, MDT, PST, PDT) or Z. The other one-letter military
// zones are none: the RFC itself holds that their offset is unknown.
std::optional<ZoneWord> MatchMailZone(std::string_view text, std::size_t pos);

// The zone word at pos; nothing when none stands there. Typed text needs the
// word to stand on its own ("CETX" is no zone); a form that says where the zone
// ends (gez_ET's "EDT፡2026") does not.
std::optional<ZoneWord> MatchZoneWord(const std::string& text, std::size_t pos,
                                      const TFormatSettings& settings, bool standsAlone = true);

}  // namespace velmaron
