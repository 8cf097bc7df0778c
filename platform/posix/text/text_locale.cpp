// Markers and names are written in the character set of LC_TIME's locale,
// which need not be LC_CTYPE's (env -i LC_TIME=el_GR.UTF-8): the parse reads
// typed text in that set, on its own thread only.
#include <clocale>
#include <cstring>

#include <locale.h>

#include "platform/text/text_locale.h"

namespace velmaron {

TextLocaleScope::TextLocaleScope(const std::string& localeName) {
  if (localeName.empty()) return;
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current != nullptr && localeName == current) return;
  locale_t locale = newlocale(LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return;
  locale_ = locale;
  previous_ = uselocale(locale);
}

TextLocaleScope::~TextLocaleScope() {
  if (locale_ == nullptr) return;
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(locale_));
}

}  // namespace velmaron
