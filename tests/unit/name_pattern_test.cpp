#include "text/name_pattern.h"

#include <gtest/gtest.h>

namespace velmaron {
namespace {

TEST(NamePattern, MatchesWholeNamesAsAShellDoes) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Expected;
  };
  const Case cases[] = {
      {"Thumbs.db", "Thumbs.db", true},
      {"Thumbs.db", "Thumbs.db.bak", false},  // the whole name, not a part
      {"Thumbs.db", "thumbs.db", false},
      {"@eaDir", "@eaDir", true},
      {"*", "", true},
      {"*", "anything", true},
      {"*.tmp", ".tmp", true},
      {"*.tmp", "a.tmp.x", false},
      {"a*b*c", "aXbYbZc", true},  // the first "*" gives back what the second needs
      {"a*b*c", "aXbYbZ", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
      {"?", "", false},
      {"??", "ab", true},
      {"?", "\xc3\xa9", true},  // one character of two bytes
      {"??", "\xc3\xa9", false},
      {"?", "\xff", true},  // a byte that makes no character is one
      {"?", "\xc3", true},  // so is a lead byte cut short
      {"[ab]x", "bx", true},
      {"[ab]x", "cx", false},
      {"[!ab]x", "cx", true},
      {"[^ab]x", "ax", false},
      {"[a-c]", "b", true},
      {"[a-c]", "d", false},
      {"[]]", "]", true},  // "]" first belongs to the set
      {"[!]]", "a", true},
      {"[a-]", "-", true},                        // "-" last is itself
      {"[\xc3\xa0-\xc3\xbf]", "\xc3\xa9", true},  // a range of characters, not bytes
      {"[ab", "[ab", true},                       // an unclosed "[" is itself
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a\\?", "a?", true},
      {"[\\]]", "]", true},
      {"desktop.ini", "Desktop.ini", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamePattern(c.Pattern, false).Matches(c.Name), c.Expected) << c.Pattern << " / " << c.Name;
  }
}

// On Windows names differ not by the case of A to Z, so patterns do not either;
// other characters keep their case.
TEST(NamePattern, FoldsAsciiCaseWhereNamesDo) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Expected;
  };
  const Case cases[] = {
      {"thumbs.db", "Thumbs.db", true}, {"DESKTOP.INI", "desktop.ini", true},
      {"[a-c]x", "BX", true},           {"[!a]", "A", false},
      {"\xc3\xa9", "\xc3\x89", false},  {"*.JPG", "a.jpg", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamePattern(c.Pattern, true).Matches(c.Name), c.Expected) << c.Pattern << " / " << c.Name;
  }
}

}  // namespace
}  // namespace velmaron
