// What the platform hands the program at start: its own name left out.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/disk_interface.h"
#include "platform/settings.h"
#include "platform/stamp.h"

namespace velmaron {

// The arguments after the program's name; empty arguments never appear.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Whether an argument beginning with "/" is a path, not an option: on POSIX
// one that names an existing entry or holds a second "/" (a missing absolute
// path is then reported, not taken for an unknown option); never on Windows.
bool SlashArgumentNamesPath(const std::string& arg);
// The current local date and time, with milliseconds.
TStamp CurrentStamp();
// The process's console: standard output, standard input, the beep.
std::unique_ptr<Console> OpenConsole();
// The platform's real file system.
std::unique_ptr<DiskInterface> OpenDisk();
// Writes the report of an unexpected exception on standard error.
void ReportUnhandled(const char* what);
// Writes one line on standard error, adding the platform's line end.
void WriteErrorLine(std::string_view line);
// Runs work to its end on a stack of at least `bytes`, whatever the limit of
// the process's own; an exception it throws passes out here. Falls back to the
// caller's stack when the system will not give one.
void RunWithStack(std::size_t bytes, const std::function<void()>& work);

}  // namespace velmaron
