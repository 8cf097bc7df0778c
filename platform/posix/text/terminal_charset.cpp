#include "platform/text/terminal_charset.h"

#include <langinfo.h>

#include <cstring>

namespace velmaron {

// Asked each time rather than kept, so that it follows whatever locale the
// process has switched to.
bool TerminalReadsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace velmaron
