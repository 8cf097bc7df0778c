#include <gtest/gtest.h>

#include <algorithm>

#include "support/locale_guard.h"
#include "text/escaped_name.h"

namespace velmaron {
namespace {

using testing::LocaleGuard;

TEST(EscapedName, OnlyNamesThatAreNotTextAreQuotedAndTheQuotedFormIsExact) {
  const LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  struct Case {
    std::string name, escaped;
  };
  const Case cases[] = {
      // Text stays as it is, byte for byte.
      {"photos/2009", "photos/2009"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7"},
      {"it's a \\ b", "it's a \\ b"},
      {"", ""},
      // A line end cannot forge a line of its own.
      {"x\r\nError 5  fake", "$'x\\r\\nError 5  fake'"},
      // Nor an escape sequence reach the terminal; quotes and backslashes
      // inside the quoted form are escaped.
      {"a\x1b]0;t\x07'\\", "$'a\\x1b]0;t\\x07\\'\\\\'"},
      {"tab\there\x7f", "$'tab\\there\\x7f'"},
      // C1 controls in UTF-8 (U+009B, the one-byte CSI) and bytes that are
      // no UTF-8.
      {"\xc2\x9b"
       "2J",
       "$'\\xc2\\x9b2J'"},
      {"caf\xe9", "$'caf\\xe9'"},
      {"\xc3", "$'\\xc3'"},
      {"\xe0\x80\xaf", "$'\\xe0\\x80\\xaf'"},           // overlong "/"
      {"\xed\xa0\x80", "$'\\xed\\xa0\\x80'"},           // a surrogate
      {"\xf4\x90\x80\x80", "$'\\xf4\\x90\\x80\\x80'"},  // above U+10FFFF
      {"\xc2\xa0", "\xc2\xa0"},                         // U+00A0 is text
      // Characters that reorder the line or break it: every byte escaped,
      // the text around them kept. Their neighbours in the same blocks are
      // text (U+061B, U+200A, U+2027, U+202F, U+205F, U+2061, U+2065,
      // U+206A, U+FEFE, U+FF00).
      {"photo\xe2\x80\xaegpj.exe", "$'photo\\xe2\\x80\\xaegpj.exe'"},  // U+202E
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "$'\\xe2\\x80\\xaa\\xe2\\x80\\xab\\xe2\\x80\\xac\\xe2\\x80\\xad'"},  // U+202A-U+202D
      {"a\xe2\x81\xa6"
       "b\xe2\x81\xa9",
       "$'a\\xe2\\x81\\xa6b\\xe2\\x81\\xa9'"},                                            // U+2066, U+2069
      {"\xe2\x80\x8e\xe2\x80\x8f", "$'\\xe2\\x80\\x8e\\xe2\\x80\\x8f'"},                  // U+200E, U+200F
      {"\xd8\x9c", "$'\\xd8\\x9c'"},                                                      // U+061C
      {"line\xe2\x80\xa8para\xe2\x80\xa9", "$'line\\xe2\\x80\\xa8para\\xe2\\x80\\xa9'"},  // U+2028, U+2029
      {"\xd8\x9b\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xa1\xe2\x81\xa5\xe2\x81\xaa"
       "\xef\xbb\xbe\xef\xbc\x80",
       "\xd8\x9b\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xa1\xe2\x81\xa5\xe2\x81\xaa"
       "\xef\xbb\xbe\xef\xbc\x80"},
      // Characters that show nothing, so that "a" and "a" + U+200B look alike:
      // U+200B to U+200D, U+2060, U+FEFF.
      {"a\xe2\x80\x8b", "$'a\\xe2\\x80\\x8b'"},
      {"\xe2\x80\x8c\xe2\x80\x8d\xe2\x81\xa0\xef\xbb\xbf",
       "$'\\xe2\\x80\\x8c\\xe2\\x80\\x8d\\xe2\\x81\\xa0\\xef\\xbb\\xbf'"},
      // A name that looks quoted is quoted, so the form never stands for itself.
      {"$'x'", "$'$\\'x\\''"},
      {"$x", "$x"},
      {std::string("nul\0byte", 8), "$'nul\\x00byte'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapedName(c.name), c.escaped);
  }
  EXPECT_EQ(QuotedName("=old"), "$'=old'");
}

// Outside UTF-8 a name is judged by what the locale's character set makes of
// its bytes: the UTF-8 of U+201B, U+201D and U+201C ends in 0x9B, 0x9D and
// 0x9C, which a Latin-1 terminal obeys as CSI, OSC and ST.
TEST(EscapedName, ALegacyCharacterSetQuotesItsControlsAndWhatMakesNoCharacter) {
  struct Case {
    const char* locale;
    std::string name, escaped;
  };
  const Case cases[] = {
      // ASCII: no byte from 0x80 up is a character.
      {"C", "photos", "photos"},
      {"C", "caf\xc3\xa9", "$'caf\\xc3\\xa9'"},
      // Latin-1: 0xE2 is a letter, 0x80-0x9F are controls.
      {"en_US.ISO-8859-1", "caf\xe9", "caf\xe9"},
      {"en_US.ISO-8859-1",
       "\xe2\x80\x9b"
       "2J\xe2\x80\x9d",
       "$'\xe2\\x80\\x9b2J\xe2\\x80\\x9d'"},
      // KOI8-R draws lines at 0x80-0x9F, but a terminal reading bytes obeys C1 there.
      {"ru_RU.KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "\xf0\xd2\xc9\xd7\xc5\xd4"},
      {"ru_RU.KOI8-R",
       "a\x9b"
       "2J",
       "$'a\\x9b2J'"},
      // Multibyte sets: whole characters are text, a byte that starts none or
      // a character cut short is not.
      {"ja_JP.EUC-JP", "\xa4\xa2\x8e\xb1", "\xa4\xa2\x8e\xb1"},
      {"ja_JP.EUC-JP",
       "\xa4\xa2\x9b"
       "2J\xa4",
       "$'\xa4\xa2\\x9b2J\\xa4'"},
      {"zh_CN.GB18030", "\xc4\xe3\xba\xc3", "\xc4\xe3\xba\xc3"},
      {"zh_CN.GB18030", "\x80\xc4", "$'\\x80\\xc4'"},
      // GB18030 spells U+0085 (NEL) in four bytes.
      {"zh_CN.GB18030", "\x81\x30\x81\x35", "$'\\x810\\x815'"},
      {"zh_TW.Big5", "\xa4\xa4\xa4\xe5", "\xa4\xa4\xa4\xe5"},
      {"zh_TW.Big5", "\xe2\x80\x9b", "$'\\xe2\\x80\\x9b'"},
      // A second byte that is a backslash must not escape the quote after it.
      {"zh_TW.Big5", "\xa6\x5c\x9b", "$'\\xa6\\\\\\x9b'"},
  };
  int tried = 0;
  for (const Case& c : cases) {
    const LocaleGuard guard(c.locale);
    if (!guard.Set()) continue;
    ++tried;
    SCOPED_TRACE(std::string(c.locale) + " " + c.name);
    EXPECT_EQ(EscapedName(c.name), c.escaped);
    EXPECT_EQ(QuotedName(c.name).substr(0, 2), "$'");
  }
  EXPECT_GE(tried, 2);  // C is always there, and so is one more with locales-all
}

// An echo keeps its plain quotes for text, whatever the text begins with,
// and turns to the $'...' form for anything else.
TEST(EchoedText, PlainQuotesForTextTheQuotedFormOtherwise) {
  const LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  struct Case {
    std::string text, echoed;
  };
  const Case cases[] = {
      {"31.12.2007 25:00", "'31.12.2007 25:00'"},
      {"", "''"},
      {"$'x' it's", "'$'x' it's'"},
      {"x\nError 5\x1b[2J", "$'x\\nError 5\\x1b[2J'"},
      {"12.11.2008\xe2\x80\xae", "$'12.11.2008\\xe2\\x80\\xae'"},
      {"it's\t\\", "$'it\\'s\\t\\\\'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EchoedText(c.text), c.echoed);
  }
}

// Written a piece at a time, a long echo is the same bytes, with no character
// cut where a piece ends, and no piece much larger than the bound.
TEST(EchoedText, WrittenInPiecesIsTheSameEcho) {
  const LocaleGuard utf8("C.UTF-8");
  ASSERT_TRUE(utf8.Set());
  std::string mixed;
  for (int i = 0; i < 40000; ++i) mixed += i % 7 == 0 ? "\xe2\x82\xac\x01" : "ab\xc3\xa9";
  for (const std::string& text : {std::string(300000, '\0'), mixed, std::string("plain text")}) {
    std::string written;
    std::size_t largest = 0;
    WriteEchoedText(text, [&](std::string_view piece) {
      written += piece;
      largest = std::max(largest, piece.size());
    });
    EXPECT_EQ(written, EchoedText(text));
    if (text.size() > 1000) {
      EXPECT_LT(largest, std::size_t{65536 + 16});
    }
  }
}

}  // namespace
}  // namespace velmaron
