/*
 * Composes a base character and the combining mark after it into one precomposed code point,
 * giving 0 when the two make none. ComposedPair tries the Hangul arithmetic first, then, for marks
 * from U+0300 to U+036F, a binary search in a table built once from kAccentPairs.
 * BuildCompositions decodes each accent's string with DecodeUtf8 as alternating base and composed
 * characters, keys each pair with KeyOf, and sorts the table so that std::lower_bound can search
 * it.
 */
#include "text/canonical_composition.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmaron {
namespace {

// For each combining accent, the letters it joins with, each followed by the
// letter it gives (the canonical compositions of Unicode for the Latin, Greek
// and Cyrillic letters).
struct AccentPairs {
  char32_t Mark;
  std::string_view BaseThenComposed;  // UTF-8
};

// BuildCompositions reads each string two characters at a time, a base and then what it composes
// to with Mark.
constexpr AccentPairs kAccentPairs[] = {
    {0x0300,
     "AÀEÈIÌOÒUÙaàeèiìoòuùÜǛüǜNǸnǹЕЀИЍеѐиѝĒḔēḕŌṐōṑWẀwẁ"
     "ÂẦâầĂẰăằÊỀêềÔỒôồƠỜơờƯỪưừYỲyỳ"},
    {0x0301,
     "AÁEÉIÍOÓUÚYÝaáeéiíoóuúyýCĆcćLĹlĺNŃnńRŔrŕSŚsśZŹzź"
     "ÜǗüǘGǴgǵÅǺåǻÆǼæǽØǾøǿ¨΅ΑΆΕΈΗΉΙΊΟΌΥΎΩΏϊΐαάεέηήιίϋΰ"
     "οόυύωώϒϓГЃКЌгѓкќÇḈçḉĒḖēḗÏḮïḯKḰkḱMḾmḿÕṌõṍŌṒōṓPṔpṕ"
     "ŨṸũṹWẂwẃÂẤâấĂẮăắÊẾêếÔỐôốƠỚơớƯỨưứ"},
    {0x0302,
     "AÂEÊIÎOÔUÛaâeêiîoôuûCĈcĉGĜgĝHĤhĥJĴjĵSŜsŝWŴwŵYŶyŷ"
     "ZẐzẑẠẬạậẸỆẹệỌỘọộ"},
    {0x0303,
     "AÃNÑOÕaãnñoõIĨiĩUŨuũVṼvṽÂẪâẫĂẴăẵEẼeẽÊỄêễÔỖôỗƠỠơỡ"
     "ƯỮưữYỸyỹ"},
    {0x0304,
     "AĀaāEĒeēIĪiīOŌoōUŪuūÜǕüǖÄǞäǟȦǠȧǡÆǢæǣǪǬǫǭÖȪöȫÕȬõȭ"
     "ȮȰȯȱYȲyȳИӢиӣУӮуӯGḠgḡḶḸḷḹṚṜṛṝ"},
    {0x0306,
     "AĂaăEĔeĕGĞgğIĬiĭOŎoŏUŬuŭУЎИЙийуўЖӁжӂАӐаӑЕӖеӗȨḜȩḝ"
     "ẠẶạặ"},
    {0x0307,
     "CĊcċEĖeėGĠgġIİZŻzżAȦaȧOȮoȯBḂbḃDḊdḋFḞfḟHḢhḣMṀmṁNṄ"
     "nṅPṖpṗRṘrṙSṠsṡŚṤśṥŠṦšṧṢṨṣṩTṪtṫWẆwẇXẊxẋYẎyẏſẛ"},
    {0x0308,
     "AÄEËIÏOÖUÜaäeëiïoöuüyÿYŸΙΪΥΫιϊυϋϒϔЕЁІЇеёіїАӒаӓӘӚ"
     "әӛЖӜжӝЗӞзӟИӤиӥОӦоӧӨӪөӫЭӬэӭУӰуӱЧӴчӵЫӸыӹHḦhḧÕṎõṏŪṺ"
     "ūṻWẄwẅXẌxẍtẗ"},
    {0x0309, "AẢaảÂẨâẩĂẲăẳEẺeẻÊỂêểIỈiỉOỎoỏÔỔôổƠỞơởUỦuủƯỬưửYỶyỷ"},
    {0x030A, "AÅaåUŮuůwẘyẙ"},
    {0x030B, "OŐoőUŰuűУӲуӳ"},
    {0x030C,
     "CČcčDĎdďEĚeěLĽlľNŇnňRŘrřSŠsšTŤtťZŽzžAǍaǎIǏiǐOǑoǒ"
     "UǓuǔÜǙüǚGǦgǧKǨkǩƷǮʒǯjǰHȞhȟ"},
    {0x030F, "AȀaȁEȄeȅIȈiȉOȌoȍRȐrȑUȔuȕѴѶѵѷ"},
    {0x0311, "AȂaȃEȆeȇIȊiȋOȎoȏRȒrȓUȖuȗ"},
    {0x031B, "OƠoơUƯuư"},
    {0x0323,
     "BḄbḅDḌdḍHḤhḥKḲkḳLḶlḷMṂmṃNṆnṇRṚrṛSṢsṣTṬtṭVṾvṿWẈwẉ"
     "ZẒzẓAẠaạEẸeẹIỊiịOỌoọƠỢơợUỤuụƯỰưựYỴyỵ"},
    {0x0324, "UṲuṳ"},
    {0x0325, "AḀaḁ"},
    {0x0326, "SȘsșTȚtț"},
    {0x0327, "CÇcçGĢgģKĶkķLĻlļNŅnņRŖrŗSŞsşTŢtţEȨeȩDḐdḑHḨhḩ"},
    {0x0328, "AĄaąEĘeęIĮiįUŲuųOǪoǫ"},
    {0x032D, "DḒdḓEḘeḙLḼlḽNṊnṋTṰtṱUṶuṷ"},
    {0x032E, "HḪhḫ"},
    {0x0330, "EḚeḛIḬiḭUṴuṵ"},
    {0x0331, "BḆbḇDḎdḏKḴkḵLḺlḻNṈnṉRṞrṟTṮtṯZẔzẕhẖ"},
};

// One character of UTF-8 text at pos, which is moved past it.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  // pos must be inside the text; it is moved past the lead byte before the trailing bytes are
  // read.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  // Lead 0xC3 gives one trailing byte and 0xE2 gives two; a byte below 0xC0 is taken as a whole
  // character.
  const int trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The mask keeps the lead's payload bits: 0x1F for one trailing byte, 0x0F for two, 0x07 for
  // three. For example, 0xC3 then 0x96 gives (0x03 << 6) | 0x16 = 0xD6.
  char32_t value = trailing == 0 ? lead : lead & (0x3F >> trailing);
  // At the end of the text the loop stops, and a cut-short sequence yields only the bits read so
  // far.
  for (int i = 0; i < trailing && pos < text.size(); ++i) {
    value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return value;
}

struct Composition {
  std::uint64_t Key;  // base and mark
  char32_t Composed;
  bool operator<(const Composition& other) const { return Key < other.Key; }
};

// The base sits in the high 32 bits, so sorting by key orders the table by base and then by mark.
std::uint64_t KeyOf(char32_t base, char32_t mark) { return (static_cast<std::uint64_t>(base) << 32) | mark; }

std::vector<Composition> BuildCompositions() {
  std::vector<Composition> table;
  for (const AccentPairs& accent : kAccentPairs) {
    for (std::size_t pos = 0; pos < accent.BaseThenComposed.size();) {
      const char32_t base = DecodeUtf8(accent.BaseThenComposed, pos);
      const char32_t composed = DecodeUtf8(accent.BaseThenComposed, pos);
      table.push_back({KeyOf(base, accent.Mark), composed});
    }
  }
  // The search in ComposedPair relies on this order.
  std::sort(table.begin(), table.end());
  return table;
}

// Hangul syllables are composed by arithmetic: a leading consonant and a
// vowel give a syllable, which a trailing consonant may close.
constexpr char32_t kSyllableBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
// That gives 19 × 21 × 28 = 11172 syllables from kSyllableBase on.
constexpr char32_t kLeads = 19, kVowels = 21, kTrails = 28;

char32_t ComposedHangul(char32_t first, char32_t second) {
  if (first >= kLeadBase && first < kLeadBase + kLeads && second >= kVowelBase &&
      second < kVowelBase + kVowels) {
    // Lead 0x1100 with vowel 0x1161 gives 0xAC00 + (0 × 21 + 0) × 28 = 0xAC00; each vowel step
    // adds 28, which leaves room for the trailing consonants.
    return kSyllableBase + ((first - kLeadBase) * kVowels + (second - kVowelBase)) * kTrails;
  }
  // Only a syllable with no trailing consonant, whose offset is a multiple of 28, can take one.
  const bool openSyllable = first >= kSyllableBase && first < kSyllableBase + kLeads * kVowels * kTrails &&
                            (first - kSyllableBase) % kTrails == 0;
  // The comparison is strict because kTrailBase itself stands for "no trailing consonant". For
  // example, 0xAC00 with 0x11A8 gives 0xAC01.
  if (openSyllable && second > kTrailBase && second < kTrailBase + kTrails)
    return first + (second - kTrailBase);
  return 0;
}

}  // namespace

char32_t ComposedPair(char32_t base, char32_t mark) {
  if (const char32_t syllable = ComposedHangul(base, mark)) return syllable;
  // Hangul is tried first because jamo lie outside this range of combining marks, which would turn
  // them away.
  if (mark < 0x300 || mark > 0x36F) return 0;
  // The table is built on the first call only, and C++ makes this initialization safe when several
  // threads make that first call.
  static const std::vector<Composition> table = BuildCompositions();
  const auto found = std::lower_bound(table.begin(), table.end(), Composition{KeyOf(base, mark), 0});
  // lower_bound finds the first key that is not less than the one sought, so the equality test
  // tells a real pair from a neighbour.
  return found != table.end() && found->Key == KeyOf(base, mark) ? found->Composed : 0;
}

}  // namespace velmaron
