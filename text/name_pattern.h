// Patterns a name is matched against, as a shell matches file names: "*" any
// run of characters, "?" one character, "[a-z]" one of a set ("[!...]" or
// "[^...]" one outside it), "\" takes the next character as it is. Used for
// the names a run leaves out (--exclude Thumbs.db, --exclude '*.tmp').
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmaron {

class NamePattern {
 public:
  // foldCase: letters A to Z match either case, as names do on Windows.
  NamePattern(std::string_view pattern, bool foldCase);
  // Whether the whole name matches; a name is read as UTF-8, a byte that
  // makes no character counting as one character of its own.
  bool Matches(std::string_view name) const;

 private:
  enum class Kind { Literal, AnyOne, AnyRun, Set };
  struct Range {
    char32_t First, Last;
  };
  struct Token {
    Kind TokenKind = Kind::Literal;
    char32_t Char = 0;  // a literal
    bool Negated = false;
    std::vector<Range> Ranges = {};  // a set
  };
  bool TokenMatches(const Token& token, char32_t c) const;
  bool InSet(const Token& token, char32_t c) const;
  std::size_t ReadSet(const std::u32string& pattern, std::size_t at);
  std::vector<Token> tokens_;
  bool foldCase_;
};

// The characters of a text, as NamePattern reads them.
std::u32string NameCharacters(std::string_view text);

}  // namespace velmaron
