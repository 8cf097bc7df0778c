// A strftime format split into its pieces: what both the settings (the
// usage screen's hint) and the reading of the locale's own text go by.
#pragma once

#include <string>
#include <vector>

namespace velmaron {

// One piece of a strftime format: a literal byte or a conversion.
struct FormatToken {
  bool IsConversion = false;
  char Literal = 0;    // literal pieces, with %%, %n and %t resolved
  char Letter = 0;     // conversions: the letter after flags, width and modifier
  char Modifier = 0;   // 'E' (the locale's era) or 'O' (its own digits), else 0
  std::string Flags;   // glibc's - _ 0 ^ #
  std::string Source;  // the piece as written, to rebuild expanded formats
};

std::vector<FormatToken> Tokenize(const std::string& format);

}  // namespace velmaron
