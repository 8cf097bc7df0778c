// The run: what the command line asks for, the time it names, and the walk
// with its printer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front/progress_line.h"
#include "front/typed_stamp.h"
#include "platform/console/console.h"
#include "platform/console/diagnostics.h"
#include "platform/disk_interface.h"
#include "platform/local_moment.h"
#include "timetext/settings.h"

namespace velmaron {

struct ProgramHost {
  std::vector<std::string> Arguments;  // without the program's name
  TFormatSettings Settings;
  // The clock: the moment /T sets, and the year of a date written without one.
  std::function<TMoment()> Clock;
  Console& Con;
  // Opens the directory the run is named on (OpenNamedTree on a real system).
  std::function<std::unique_ptr<NamedTree>(const std::string&)> OpenNamed;
  // Whether an argument beginning with "/" is a path rather than an option
  // (absolute paths on POSIX); only the directory is ever taken from one.
  std::function<bool(const std::string&)> IsPathArgument = [](const std::string&) { return false; };
  // How a typed time becomes the moment it stands for.
  MomentSources Moments = {};
  // Writes one line on standard error.
  Diagnostics::Sink ErrorLine = [](std::string_view) {};
  // Whether the command line is a POSIX one: the "--" options, the help of
  // a POSIX tool, the usage screen's POSIX lines, and a "/" word that is no
  // option refused rather than passed over.
  bool LongOptions = false;
  // Whether a word given as the time also names an existing directory.
  std::function<bool(const std::string&)> NamesDirectory = [](const std::string&) { return false; };
  // Whether --exclude matches names in either case of A to Z.
  bool NamesIgnoreCase = false;
  // Standard error for the progress line; no Write when it is no terminal.
  ProgressTerminal Progress{};
  // The folder the journals of runs are kept in (JournalFolder on a real
  // system), nothing where the user has none; unset, runs keep no journal
  // unless --journal names one.
  std::function<std::optional<std::string>()> StateFolder = nullptr;
};

// The exit statuses: a script tells a run that did its job from one that did not.
inline constexpr int kExitDone = 0;      // every directory to be set was set (or help was shown)
inline constexpr int kExitFailed = 1;    // something was not set, opened or searched
inline constexpr int kExitUnusable = 2;  // no directory named, a timestamp that cannot be read, the root

// The whole run; returns the exit status.
int RunProgram(ProgramHost& host);

}  // namespace velmaron
