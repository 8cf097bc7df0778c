#include "text/name_pattern.h"

#include "text/ascii_text.h"
#include "text/utf8_bytes.h"

namespace velmaron {
namespace {

// A byte that makes no character stands for itself, apart from every
// character (as Python's surrogate escapes do), so that "?" takes it and no
// letter equals it.
constexpr char32_t kStrayByte = 0xDC00;

char32_t FoldAscii(char32_t c) {
  return c < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<char>(c))) : c;
}

}  // namespace

std::u32string NameCharacters(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(lead);
    bool whole = length != 0 && i + length <= text.size();
    char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = IsUtf8Continuation(next);
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are no characters either.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (whole && length > 1 && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF))) whole = false;
    out.push_back(whole ? c : kStrayByte + lead);
    i += whole ? length : 1;
  }
  return out;
}

NamePattern::NamePattern(std::string_view pattern, bool foldCase) : foldCase_(foldCase) {
  const std::u32string chars = NameCharacters(pattern);
  for (std::size_t i = 0; i < chars.size();) {
    const char32_t c = chars[i];
    if (c == U'*') {
      // Stars in a row match what one does.
      if (tokens_.empty() || tokens_.back().TokenKind != Kind::AnyRun)
        tokens_.push_back(Token{.TokenKind = Kind::AnyRun});
      ++i;
    } else if (c == U'?') {
      tokens_.push_back(Token{.TokenKind = Kind::AnyOne});
      ++i;
    } else if (c == U'[') {
      i = ReadSet(chars, i);
    } else if (c == U'\\' && i + 1 < chars.size()) {
      tokens_.push_back(Token{.Char = chars[i + 1]});
      i += 2;
    } else {
      tokens_.push_back(Token{.Char = c});
      ++i;
    }
  }
}

// The set opening at `at`; a "[" that no "]" closes is a character of its
// own. Gives where the pattern goes on.
std::size_t NamePattern::ReadSet(const std::u32string& pattern, std::size_t at) {
  Token set{.TokenKind = Kind::Set};
  std::size_t i = at + 1;
  if (i < pattern.size() && (pattern[i] == U'!' || pattern[i] == U'^')) {
    set.Negated = true;
    ++i;
  }
  // A "]" right at the start belongs to the set.
  for (bool first = true; i < pattern.size() && (first || pattern[i] != U']'); first = false) {
    char32_t low = pattern[i];
    if (low == U'\\' && i + 1 < pattern.size()) low = pattern[++i];
    ++i;
    char32_t high = low;
    if (i + 1 < pattern.size() && pattern[i] == U'-' && pattern[i + 1] != U']') {
      high = pattern[i + 1];
      if (high == U'\\' && i + 2 < pattern.size()) high = pattern[++i + 1];
      i += 2;
    }
    set.Ranges.push_back(Range{.First = low, .Last = high});
  }
  if (i >= pattern.size()) {
    tokens_.push_back(Token{.Char = U'['});
    return at + 1;
  }
  tokens_.push_back(std::move(set));
  return i + 1;
}

bool NamePattern::InSet(const Token& token, char32_t c) const {
  for (const Range& range : token.Ranges) {
    if (c >= range.First && c <= range.Last) return true;
    // Folded, a letter matches the range that holds either of its cases.
    if (foldCase_ && c < 0x80 && IsAsciiLetter(static_cast<char>(c))) {
      const auto other = static_cast<char32_t>(c ^ 0x20);
      if (other >= range.First && other <= range.Last) return true;
    }
  }
  return false;
}

bool NamePattern::TokenMatches(const Token& token, char32_t c) const {
  switch (token.TokenKind) {
    case Kind::AnyOne: return true;
    case Kind::Set: return InSet(token, c) != token.Negated;
    case Kind::Literal: return foldCase_ ? FoldAscii(token.Char) == FoldAscii(c) : token.Char == c;
    case Kind::AnyRun: break;
  }
  return false;
}

// One pass with a single point to go back to: on a mismatch the latest "*"
// takes one character more. Each "*" fixes what the ones before it took, so
// this finds a match whenever there is one, in time of the product of the
// two lengths at worst.
bool NamePattern::Matches(std::string_view name) const {
  const std::u32string chars = NameCharacters(name);
  std::size_t t = 0, c = 0;
  std::size_t starToken = tokens_.size(), starChar = 0;
  while (c < chars.size()) {
    if (t < tokens_.size() && tokens_[t].TokenKind == Kind::AnyRun) {
      starToken = t++;
      starChar = c;
    } else if (t < tokens_.size() && TokenMatches(tokens_[t], chars[c])) {
      ++t;
      ++c;
    } else if (starToken < tokens_.size()) {
      t = starToken + 1;
      c = ++starChar;
    } else {
      return false;
    }
  }
  while (t < tokens_.size() && tokens_[t].TokenKind == Kind::AnyRun) ++t;
  return t == tokens_.size();
}

}  // namespace velmaron
