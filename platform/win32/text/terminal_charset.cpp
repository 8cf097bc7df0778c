/*
 * Windows output text is always taken to reach the terminal as UTF-8.
 */
#include "platform/text/terminal_charset.h"

namespace velmaron {

bool TerminalReadsUtf8() { return true; }

}  // namespace velmaron
