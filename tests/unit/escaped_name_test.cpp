#include <gtest/gtest.h>

#include "platform/escaped_name.h"

namespace velmaron {
namespace {

TEST(EscapedName, OnlyNamesThatAreNotTextAreQuotedAndTheQuotedFormIsExact) {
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

}  // namespace
}  // namespace velmaron
