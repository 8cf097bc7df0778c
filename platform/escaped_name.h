// Paths written so that one line is always one directory: a name that holds a
// control character, or bytes a terminal would not read as text, is written
// in the quoted form of the shell ($'...') that gives the name back exactly.
#pragma once

#include <string>
#include <string_view>

namespace velmaron {

// The name as it is when it holds only text (UTF-8, as a terminal shows
// POSIX names and as the program holds Windows names), else $'...' with \t, \n, \r,
// \\, \' and \xHH for every other unsafe byte. A name that begins with $'
// is quoted too, so that the quoted form never stands for itself.
std::string EscapedName(std::string_view name);

// Always the $'...' form.
std::string QuotedName(std::string_view name);

}  // namespace velmaron
