// Comparing words the user types with the locale's own words, such as the
// morning and afternoon markers, without regard to case.
#pragma once

#include <cstddef>
#include <string>

namespace velmaron {

// The length in bytes of the text at pos that equals word but for case, read
// in the character set of the active C locale (UTF-8, a legacy code page, or
// ASCII); 0 when it does not start there. Bytes the locale cannot read are
// compared as they are.
std::size_t MatchNoCase(const std::string& text, std::size_t pos, const std::string& word);

}  // namespace velmaron
