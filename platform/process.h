// The process as the system starts and ends it.
#pragma once

#include <memory>

#include "platform/console/console.h"

namespace velmaron {

// Settles what must hold before the program does anything else (POSIX: a
// SIGPIPE is ignored); main calls it first.
void PrepareProcess();
// The process's console: standard output, standard input, the beep.
std::unique_ptr<Console> OpenConsole();
// Writes the report of an unexpected exception on standard error.
void ReportUnhandled(const char* what);

}  // namespace velmaron
