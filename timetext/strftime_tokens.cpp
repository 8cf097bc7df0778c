/*
 * Splits a strftime format into tokens. Each byte outside a conversion becomes its own literal
 * token, and each '%' starts a conversion read past its flags, width and E or O modifier. %%, %n
 * and %t come back as literals that keep their source.
 */
#include "timetext/strftime_tokens.h"

#include <cstring>
#include <utility>

#include "text/ascii_text.h"

namespace velmaron {
namespace {

// The '\0' test is needed because strchr also finds the string's terminator.
bool IsFlag(char c) { return c != '\0' && std::strchr("-_0^#", c) != nullptr; }

FormatToken LiteralToken(char c, std::string source) {
  FormatToken token;
  token.Literal = c;
  token.Source = std::move(source);
  return token;
}

// The conversion starting at format[pos] (a '%'); pos is moved past it.
FormatToken ReadConversion(const std::string& format, std::size_t& pos) {
  // start keeps the '%' so Source spans the whole piece: "%-Ed" gives Flags "-", Modifier 'E',
  // Letter 'd' and Source "%-Ed".
  const std::size_t start = pos++;
  FormatToken token;
  while (pos < format.size() && IsFlag(format[pos])) token.Flags += format[pos++];
  while (pos < format.size() && IsDigit(format[pos])) ++pos;  // a field width
  if (pos < format.size() && (format[pos] == 'E' || format[pos] == 'O')) token.Modifier = format[pos++];
  // pos rewinds to just past the '%', so "%-" gives a literal '%' and then a literal '-'.
  if (pos >= format.size()) {
    // A '%' that ends the format stands for itself.
    pos = start + 1;
    return LiteralToken('%', "%%");
  }
  token.Letter = format[pos++];
  token.Source = format.substr(start, pos - start);
  switch (token.Letter) {
    case '%': return LiteralToken('%', token.Source);
    case 'n': return LiteralToken('\n', token.Source);
    case 't': return LiteralToken('\t', token.Source);
    default: token.IsConversion = true; return token;
  }
}

}  // namespace

std::vector<FormatToken> Tokenize(const std::string& format) {
  std::vector<FormatToken> tokens;
  // ReadConversion moves pos past a conversion through its reference, and a literal byte moves it
  // by one.
  for (std::size_t pos = 0; pos < format.size();) {
    if (format[pos] == '%') {
      tokens.push_back(ReadConversion(format, pos));
    } else {
      tokens.push_back(LiteralToken(format[pos], std::string(1, format[pos])));
      ++pos;
    }
  }
  return tokens;
}

}  // namespace velmaron
