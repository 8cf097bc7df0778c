// Standard error, written to and asked about.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmaron {

// Writes one line on standard error, adding the platform's line end.
void WriteErrorLine(std::string_view line);
// Writes bytes on standard error as they are.
void WriteErrorBytes(std::string_view bytes);
// Standard error as a terminal: whether it is one, and its width in columns
// (80 when it does not say).
bool ErrorIsTerminal();
std::size_t ErrorTerminalColumns();

}  // namespace velmaron
