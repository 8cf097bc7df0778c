// The UTF-8 and UTF-16 conversion of the Windows build, which has no Windows
// call in it and so is tested here as well.
#include <gtest/gtest.h>

#include <string>

#include "text/wide_text.h"

namespace velmaron {
namespace {

std::wstring Units(std::initializer_list<unsigned> units) {
  std::wstring wide;
  for (unsigned unit : units) wide += static_cast<wchar_t>(unit);
  return wide;
}

TEST(WideText, NamesGoThereAndBackUnchanged) {
  const struct {
    const char* label;
    std::string utf8;
    std::wstring utf16;
  } cases[] = {
      {"ASCII", "Photos 2009", Units({'P', 'h', 'o', 't', 'o', 's', ' ', '2', '0', '0', '9'})},
      {"two bytes", "\xC3\x84gypten", Units({0xC4, 'g', 'y', 'p', 't', 'e', 'n'})},
      {"three bytes", "\xE6\x97\xA5\xE6\x9C\xAC", Units({0x65E5, 0x672C})},
      {"a surrogate pair", "\xF0\x9F\x8E\x89 party", Units({0xD83C, 0xDF89, ' ', 'p', 'a', 'r', 't', 'y'})},
      {"the last character", "\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},
      // NTFS keeps a lone surrogate in a name; it must open again.
      {"a lone high surrogate",
       "a\xED\xA0\xBD"
       "b",
       Units({'a', 0xD83D, 'b'})},
      {"a lone low surrogate at the end", "a\xED\xBE\x89", Units({'a', 0xDF89})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromWide(c.utf16), c.utf8) << c.label;
    EXPECT_EQ(WideFromUtf8(c.utf8), c.utf16) << c.label;
  }
}

TEST(WideText, BytesThatAreNoCharacterBecomeOneReplacementEach) {
  const struct {
    const char* label;
    std::string bytes;
    std::wstring wide;
  } cases[] = {
      {"a Latin-1 byte", "\xE4h", Units({0xFFFD, 'h'})},
      {"a continuation alone", "\x80x", Units({0xFFFD, 'x'})},
      {"an overlong slash", "\xC0\xAF", Units({0xFFFD, 0xFFFD})},
      {"an overlong three-byte form", "\xE0\x80\xAF", Units({0xFFFD, 0xFFFD, 0xFFFD})},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", Units({0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD})},
      {"a sequence cut short", "\xE6\x97 ok", Units({0xFFFD, 0xFFFD, ' ', 'o', 'k'})},
  };
  for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.bytes), c.wide) << c.label;
}

TEST(WideText, AnUnfinishedCharacterAtTheEndIsHeldBack) {
  const struct {
    std::string text;
    std::size_t tail;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"ab\xC3\x84", 0},
      {"ab\xC3", 1},
      {"\xE6\x97", 2},
      {"x\xF0\x9F\x8E", 3},
      {"x\xF0\x9F\x8E\x89", 0},
      // Not the start of anything that more bytes could finish.
      {"x\x80\x80\x80", 0},
      {"x\xFF", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IncompleteTail(c.text), c.tail) << testing::PrintToString(c.text);
}

}  // namespace
}  // namespace velmaron
