// The character set the terminal reads the program's output in, as far as
// escaping needs to know it.
#pragma once

namespace velmaron {

// Whether output is read as UTF-8: on POSIX when LC_CTYPE's character set is
// UTF-8; on Windows always, since the program holds its text as UTF-8 and the
// console's code page is reached by converting it character by character,
// with "?" for a character the code page lacks.
bool TerminalReadsUtf8();

}  // namespace velmaron
