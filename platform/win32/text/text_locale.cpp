// The settings and the typed text are both in the ANSI code page the C
// run-time reads with: there is no other character set to switch to.
#include "platform/text/text_locale.h"

namespace velmaron {

TextLocaleScope::TextLocaleScope(const std::string&) {}

TextLocaleScope::~TextLocaleScope() = default;

}  // namespace velmaron
