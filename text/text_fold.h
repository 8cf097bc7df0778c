// Comparing words the user types with the locale's own words (markers, month
// and weekday names, the text between fields) without regard to case, and
// whether accents were typed apart from their letters.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace velmaron {

// The characters of a text from a position on, read in the character set of
// the thread's C locale (UTF-8, a legacy code page, or ASCII): lower-cased, a
// letter and the accents typed after it joined into one. A byte the locale
// cannot read counts as a character of its own.
class FoldedText {
 public:
  FoldedText(const std::string& text, std::size_t pos) : text_(text), pos_(pos) {}
  std::optional<char32_t> Next();
  std::optional<char32_t> Peek() const { return FoldedText(*this).Next(); }
  std::size_t Position() const { return pos_; }

 private:
  char32_t ReadOne();
  const std::string& text_;
  std::size_t pos_;
};

// The length in bytes of the text at pos that equals word but for case and
// accents typed apart; 0 when it does not start there.
std::size_t MatchNoCase(const std::string& text, std::size_t pos, const std::string& word);

// As MatchNoCase, where dots and blanks inside the word may also be left out
// or added ("p.m.", "P. M." and "pm" alike), as people write markers; dots
// right after the word belong to it.
std::size_t MatchSpelling(const std::string& text, std::size_t pos, const std::string& word);

}  // namespace velmaron
