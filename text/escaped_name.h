// Paths written so that one line is always one directory: a name that holds a
// control character, or bytes a terminal would not read as text, is written
// in the quoted form of the shell ($'...') that gives the name back exactly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace velmaron {

// The name as it is when it holds only text, as the terminal's character set
// reads it (TerminalReadsUtf8: UTF-8, as the program holds Windows names; else
// the locale's legacy set, ASCII in the C locale), else $'...' with \t, \n,
// \r, \\, \' and \xHH for every other unsafe byte. Controls are unsafe (C0,
// DEL, C1; in a single-byte set every byte from 0x80 to 0x9F), and so are
// bytes that make no character, and the characters that reorder or break a
// line or show nothing: the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069), U+2028, U+2029 and U+200B to U+200D,
// U+2060, U+FEFF, each of whose bytes is written \xHH, which $'...' reads
// back as the same character. A name that begins with $' is quoted too, so
// that the quoted form never stands for itself.
std::string EscapedName(std::string_view name);

// Always the $'...' form.
std::string QuotedName(std::string_view name);

// Text from outside (a typed or piped timestamp) as the program echoes it:
// 'text' between plain quotes when it holds only text, else the $'...' form,
// so that an echo is always one line and sends the terminal only text.
std::string EchoedText(std::string_view text);
// The same, handed to write a piece at a time: a text of many MiB (a file
// piped in by mistake) costs no copy of four times its size.
void WriteEchoedText(std::string_view text, const std::function<void(std::string_view)>& write);

}  // namespace velmaron
