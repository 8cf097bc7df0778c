// The usage screen: fixed lines, then the hint of the system's own format.
#pragma once

#include <string>

#include "platform/console/console.h"
#include "timetext/settings.h"

namespace velmaron {

// The 24-line usage screen with the format hint of the settings. posix: the
// lines that are not true there are adapted (no creation time is set, a name
// with blanks is quoted, the command is typed in lower case).
void ShowUsage(Console& console, const TFormatSettings& settings, bool posix = false);

// The settings' default rendering of 12 November 3333 13:44:55 with its
// fields replaced by letter codes, e.g. "DD.MM.YYYY HH:NN:SS".
std::string FormatHint(const TFormatSettings& settings);

// Replaces the first occurrence of Find in S (byte-wise) by Repl.
void ReplaceFirst(std::string& S, const std::string& Find, const std::string& Repl);

}  // namespace velmaron
