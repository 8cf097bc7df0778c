// What a POSIX tool answers to --help and --version: the help in the layout
// GNU tools use (a usage line, one line an option, the forms of time read,
// the exit statuses, where to read more), and one line naming the version
// with the licence after it.
#pragma once

#include "platform/console/console.h"
#include "timetext/settings.h"

namespace velmaron {

void ShowPosixHelp(Console& console, const TFormatSettings& settings);
void ShowVersion(Console& console);

}  // namespace velmaron
