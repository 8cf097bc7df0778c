#include "text/text_fold.h"

#include <cwchar>
#include <cwctype>

#include "text/canonical_composition.h"

namespace velmaron {
namespace {

// Above every code point: a byte the locale cannot read stands for itself.
constexpr char32_t kUnreadableByte = 0x110000;

bool Ignorable(char32_t c) { return c == '.' || c == ' ' || c == 0xA0 || c == 0x202F; }

// The next character that is no dot or blank. People put one or two between
// the letters of a marker ("p. m."); a long run is no spelling of one, and
// stopping there keeps a line of millions of blanks from being read through.
std::optional<char32_t> NextSignificant(FoldedText& text, bool typed) {
  constexpr int kMostIgnorable = 4;
  std::optional<char32_t> c = text.Next();
  for (int skipped = 0; c && Ignorable(*c); ++skipped) {
    if (typed && skipped == kMostIgnorable) return std::nullopt;
    c = text.Next();
  }
  return c;
}

}  // namespace

char32_t FoldedText::ReadOne() {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t rest = text_.size() - pos_;
  std::size_t length = std::mbrtowc(&wide, text_.data() + pos_, rest, &state);
  const bool held =
      length == static_cast<std::size_t>(-2) || (length == 1 && wide == 0 && text_[pos_] != '\0');
  if (held && rest < 8) {
    // A character set that joins a letter with the accent after it (cp1255)
    // holds the last letter of a word back, waiting for an accent: a blank
    // after it tells it none follows, so a name reads alike alone and in a text.
    char padded[9] = {};
    text_.copy(padded, rest, pos_);
    padded[rest] = ' ';
    state = std::mbstate_t{};
    length = std::mbrtowc(&wide, padded, rest + 1, &state);
    if (length > rest) length = static_cast<std::size_t>(-1);
  }
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
    return kUnreadableByte + static_cast<unsigned char>(text_[pos_++]);
  }
  pos_ += length == 0 ? 1 : length;
  return static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(wide)));
}

std::optional<char32_t> FoldedText::Next() {
  if (pos_ >= text_.size()) return std::nullopt;
  char32_t c = ReadOne();
  while (pos_ < text_.size()) {
    FoldedText ahead(*this);
    const char32_t composed = ComposedPair(c, ahead.ReadOne());
    if (composed == 0) break;
    c = static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(composed)));
    pos_ = ahead.pos_;
  }
  return c;
}

std::size_t MatchNoCase(const std::string& text, std::size_t pos, const std::string& word) {
  if (word.empty() || pos > text.size()) return 0;
  FoldedText typed(text, pos), wanted(word, 0);
  while (const std::optional<char32_t> w = wanted.Next()) {
    if (typed.Next() != w) return 0;
  }
  return typed.Position() - pos;
}

std::size_t MatchSpelling(const std::string& text, std::size_t pos, const std::string& word) {
  if (pos > text.size()) return 0;
  FoldedText typed(text, pos), wanted(word, 0);
  bool first = true;
  while (const std::optional<char32_t> w = NextSignificant(wanted, false)) {
    // The word begins where the text does: no dot or blank before it.
    if ((first ? typed.Next() : NextSignificant(typed, true)) != w) return 0;
    first = false;
  }
  if (first) return 0;
  while (typed.Peek() == U'.') typed.Next();
  return typed.Position() - pos;
}

}  // namespace velmaron
