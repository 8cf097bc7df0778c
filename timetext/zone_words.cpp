#include "timetext/zone_words.h"

#include "text/ascii_text.h"
#include "text/text_fold.h"

namespace velmaron {
namespace {

// A letter of any alphabet: ASCII letters and every byte beyond ASCII.
bool StartsWord(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// A word that runs on into letters or digits is another word ("CETX").
bool EndsWord(const std::string& text, std::size_t end) {
  return end == text.size() || !(StartsWord(text[end]) || IsDigit(text[end]));
}

// The universal names stand for offset 0 in any zone; the local zone's own
// names are matched as the zone spells them ("-03" in America/Sao_Paulo),
// ahead of a numeric offset they might look like.
std::optional<ZoneWord> MatchName(const std::string& text, std::size_t pos, const TFormatSettings& settings,
                                  bool standsAlone) {
  for (const char* universal : {"UTC", "GMT", "Z"}) {
    const std::size_t length = MatchNoCase(text, pos, universal);
    if (length > 0 && (!standsAlone || EndsWord(text, pos + length))) return ZoneWord{0, "", length};
  }
  for (const std::string& name : settings.ZoneNames) {
    const std::size_t length = MatchNoCase(text, pos, name);
    if (length > 0 && (!standsAlone || EndsWord(text, pos + length)))
      return ZoneWord{std::nullopt, name, length};
  }
  return std::nullopt;
}

// RFC 5322's names of zones and their offsets in minutes.
struct MailZoneName {
  const char* Name;
  int OffsetMinutes;
};
constexpr MailZoneName kMailZones[] = {{"UT", 0},     {"GMT", 0},    {"EST", -300}, {"EDT", -240},
                                       {"CST", -360}, {"CDT", -300}, {"MST", -420}, {"MDT", -360},
                                       {"PST", -480}, {"PDT", -420}, {"Z", 0}};

}  // namespace

std::optional<ZoneWord> MatchMailZone(std::string_view text, std::size_t pos) {
  if (std::optional<ZoneWord> offset = MatchOffset(text, pos)) return offset;
  for (const MailZoneName& zone : kMailZones) {
    const std::string_view name = zone.Name;
    if (text.size() - pos < name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) same = AsciiUpper(text[pos + i]) == name[i];
    const std::size_t end = pos + name.size();
    if (same && (end == text.size() || !IsAsciiLetter(text[end])))
      return ZoneWord{zone.OffsetMinutes, "", name.size()};
  }
  return std::nullopt;
}

std::optional<ZoneWord> MatchOffset(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return std::nullopt;
  const auto digit = [&](std::size_t at) { return at < text.size() && IsDigit(text[at]); };
  const bool colon = pos + 3 < text.size() && text[pos + 3] == ':';
  const std::size_t minutesAt = pos + (colon ? 4 : 3);
  if (!digit(pos + 1) || !digit(pos + 2) || !digit(minutesAt) || !digit(minutesAt + 1)) return std::nullopt;
  const auto number = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  if (number(pos + 1) > 23 || number(minutesAt) > 59) return std::nullopt;
  const int minutes = number(pos + 1) * 60 + number(minutesAt);
  return ZoneWord{text[pos] == '-' ? -minutes : minutes, "", minutesAt + 2 - pos};
}

std::optional<ZoneWord> MatchZoneWord(const std::string& text, std::size_t pos,
                                      const TFormatSettings& settings, bool standsAlone) {
  if (std::optional<ZoneWord> name = MatchName(text, pos, settings, standsAlone)) return name;
  std::optional<ZoneWord> offset = MatchOffset(text, pos);
  if (offset && standsAlone && !EndsWord(text, pos + offset->Length)) return std::nullopt;
  return offset;
}

}  // namespace velmaron
