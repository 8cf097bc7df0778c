// What the platform hands the program at start: its own name left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/disk_interface.h"
#include "text/escaped_name.h"
#include "time/stamp.h"
#include "timetext/settings.h"

namespace velmaron {

// Settles what must hold before the program does anything else (POSIX: a
// SIGPIPE is ignored); main calls it first.
void PrepareProcess();
// The arguments after the program's name; empty arguments never appear.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Whether an argument beginning with "/" is a path, not an option: on POSIX
// one that names an existing entry or holds a second "/" (a missing absolute
// path is then reported, not taken for an unknown option); never on Windows.
bool SlashArgumentNamesPath(const std::string& arg);
// The process's console: standard output, standard input, the beep.
std::unique_ptr<Console> OpenConsole();
// The platform's real file system.
std::unique_ptr<DiskInterface> OpenDisk();
// Writes the report of an unexpected exception on standard error.
void ReportUnhandled(const char* what);
// Writes one line on standard error, adding the platform's line end.
void WriteErrorLine(std::string_view line);
// Runs work to its end on a stack of its own, whatever the limit of the
// process's: `most` bytes (no more than an eighth of a limit on the address
// space), or half as much as often as it takes, but not less than `least`; an exception it throws passes out
// here. 0 when it ran, else the system's error code when no such stack could be had (work never ran).
std::uint32_t RunWithStack(std::size_t most, std::size_t least, const std::function<void()>& work);
// Whether --no-preserve-root, --one-file-system and --quiet are options here.
bool TakesLongOptions();
// Standard error as a terminal: whether it is one, and its width in columns
// (80 when it does not say).
bool ErrorIsTerminal();
std::size_t ErrorTerminalColumns();
// Writes bytes on standard error as they are.
void WriteErrorBytes(std::string_view bytes);

}  // namespace velmaron
