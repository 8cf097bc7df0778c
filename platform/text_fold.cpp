#include "platform/text_fold.h"

#include <cwchar>
#include <cwctype>

namespace velmaron {
namespace {

// One character of text from pos: its length in bytes (0 when the locale
// cannot read one there) and its lower-case form.
struct Character {
  std::size_t Length = 0;
  std::wint_t Lower = 0;
};

Character ReadCharacter(const std::string& text, std::size_t pos) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) return {};
  return {length == 0 ? 1 : length, std::towlower(static_cast<std::wint_t>(wide))};
}

}  // namespace

std::size_t MatchNoCase(const std::string& text, std::size_t pos, const std::string& word) {
  if (word.empty() || pos > text.size()) return 0;
  std::size_t t = pos;
  for (std::size_t w = 0; w < word.size();) {
    if (t >= text.size()) return 0;
    const Character typed = ReadCharacter(text, t);
    const Character wanted = ReadCharacter(word, w);
    if (typed.Length != 0 && wanted.Length != 0) {
      if (typed.Lower != wanted.Lower) return 0;
      t += typed.Length;
      w += wanted.Length;
    } else {
      if (text[t] != word[w]) return 0;
      ++t;
      ++w;
    }
  }
  return t - pos;
}

}  // namespace velmaron
