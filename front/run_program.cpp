#include "front/run_program.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/parallel_walk.h"
#include "engine/preview_disk.h"
#include "engine/touch.h"
#include "front/printers.h"
#include "platform/ascii_text.h"
#include "platform/date_format.h"
#include "platform/escaped_name.h"
#include "platform/host.h"

namespace velmaron {
namespace {

// What the argument scan gathers; everything false or empty at start.
struct ProgramState {
  bool Recurse = false;
  bool UseCurrentTime = false;
  bool UseNewest = false;
  bool ReadPiped = false;
  bool ListOnly = false;
  bool NoPreserveRoot = false;
  bool OneFileSystem = false;
  bool Quiet = false;
  std::string DirectoryArg;
  std::string StampText;
  std::optional<TMoment> Given;        // none: each directory's own entries decide
  std::optional<std::size_t> Jobs;     // none: the platform's choice for the directory
  std::optional<std::string> BadJobs;  // a thread count that is none
  bool JobsNext = false;               // the argument after "--jobs" is the count
  bool OptionsEnded = false;           // "--" was given: every later word is plain
  std::optional<std::string> Unknown;  // the first "--" word that is no option
};

// More threads than this only wait on each other.
constexpr std::size_t kMostJobs = 256;

// "--jobs N", "--jobs=N" on POSIX, "/J:N" on Windows.
bool ScanJobs(const std::string& arg, const std::string& upper, ProgramState& state, bool longOptions) {
  std::string count;
  if (state.JobsNext) {
    state.JobsNext = false;
    count = arg;
  } else if (longOptions && upper == "--JOBS") {
    return state.JobsNext = true;
  } else if (longOptions && upper.rfind("--JOBS=", 0) == 0) {
    count = arg.substr(7);
  } else if (!longOptions && upper.rfind("/J:", 0) == 0) {
    count = arg.substr(3);
  } else {
    return false;
  }
  std::size_t jobs = 0;
  for (const char c : count) {
    jobs = (IsDigit(c) && jobs <= kMostJobs) ? jobs * 10 + static_cast<std::size_t>(c - '0') : kMostJobs + 1;
  }
  if (count.empty() || jobs == 0 || jobs > kMostJobs) {
    state.BadJobs = count;
  } else {
    state.Jobs = jobs;
  }
  return true;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    c = AsciiUpper(c);
  }
  return text;
}

// "--help" and "-h" because that is what a POSIX user types first.
bool IsHelpOption(const std::string& arg) {
  if (arg == "/?" || arg == "-?") return true;
  const std::string upper = UpperCase(arg);
  return upper == "/H" || upper == "/VERSION" || upper == "--VERSION" || upper == "--HELP" || upper == "-H";
}

bool ScanFlag(const std::string& arg, ProgramState& state, bool longOptions) {
  const std::string upper = UpperCase(arg);
  if (ScanJobs(arg, upper, state, longOptions)) return true;
  if (upper == "/S") return state.Recurse = true;
  if (upper == "/C" || upper == "/T") return state.UseCurrentTime = true;
  if (upper == "/N") return state.UseNewest = true;
  if (upper == "/P") return state.ReadPiped = true;
  if (upper == "/L") return state.ListOnly = true;
  if (!longOptions) return false;
  if (upper == "--NO-PRESERVE-ROOT") return state.NoPreserveRoot = true;
  if (upper == "--ONE-FILE-SYSTEM") return state.OneFileSystem = true;
  if (upper == "--QUIET") return state.Quiet = true;
  return false;
}

// Where long options exist, a "--" word that is none is a slip (--quite),
// not a directory or a time: taken as one, it would be reported as an
// unreadable time or walked as a directory. "--" itself ends the options, so
// that a directory named "--x" can still be given.
bool ScanLongOptionEnd(const std::string& arg, ProgramState& state, bool longOptions) {
  if (!longOptions || arg.rfind("--", 0) != 0) return false;
  if (arg == "--") {
    state.OptionsEnded = true;
  } else if (!state.Unknown) {
    state.Unknown = arg;
  }
  return true;
}

void TakePlainArgument(const std::string& arg, ProgramState& state) {
  if (state.DirectoryArg.empty()) {
    state.DirectoryArg = arg;
  } else if (state.StampText.empty()) {
    state.StampText = arg;
  } else {
    state.StampText += ' ';
    state.StampText += arg;
  }
}

int YearOf(TStamp moment) { return DecodeStamp(moment).Year; }

// Standard input that cannot be read has no line to give, not an empty one.
struct UnreadableInput {
  std::uint32_t code;
};

void ChooseStamp(ProgramHost& host, ProgramState& state) {
  if (state.ReadPiped && !state.UseCurrentTime) {
    state.StampText = host.Con.ReadLine();
    if (const std::uint32_t error = host.Con.InputError(); error != 0) throw UnreadableInput{error};
    // Only the beginning of an overlong line is there: it may look like a
    // time, but the line as a whole is not one.
    if (host.Con.InputLineCut()) throw EConvertError("piped line too long");
  }
  if (state.UseCurrentTime) {
    state.Given = host.Clock();
  } else if (!state.StampText.empty()) {
    state.Given = ReadTypedMoment(state.StampText, host.Settings, YearOf(host.Now()), host.Moments);
  }
}

// Every level of the tree takes a few hundred bytes of stack, and the deepest
// tree the walk enters (a path of 8 KiB, some 4,000 levels) needs a few MiB:
// the walk gets a stack of its own, whatever the limit the process was
// started with, as large as can be had but never smaller than it needs.
constexpr std::size_t kWalkStackBytes = std::size_t{64} << 20;
constexpr std::size_t kLeastWalkStackBytes = std::size_t{8} << 20;

// The walk reports to the printer of the run or of the listing, with the
// progress line in front of it when standard error is a terminal.
void Walk(ProgramHost& host, const ProgramState& state, DiskInterface& disk, Reporter& printer) {
  std::optional<ProgressLine> progress;
  if (host.Progress.Write && !state.Quiet) {
    ProgressTerminal terminal = host.Progress;
    progress.emplace(printer, std::move(terminal));
  }
  Reporter& out = progress ? static_cast<Reporter&>(*progress) : printer;
  if (!state.Recurse) {
    TouchDirectory(disk, out, state.DirectoryArg, false, state.UseNewest, state.Given);
    return;
  }
  const std::size_t jobs = state.Jobs ? *state.Jobs : host.WalkThreads(state.DirectoryArg);
  // Each worker has a disk of its own; a listing's workers share what the
  // run would have set, so that a parent sees its subdirectories' times.
  auto* preview = state.ListOnly ? static_cast<PreviewDisk*>(&disk) : nullptr;
  const WorkerDiskMaker workerDisk = [&](Reporter& reports,
                                         std::size_t workers) -> std::unique_ptr<DiskInterface> {
    auto real = host.Disk.WorkerDisk(state.DirectoryArg, workers);
    if (!real || preview == nullptr) return real;
    return PreviewDisk::Owning(std::move(real), reports, host.Settings, preview->Records());
  };
  TouchTreeInParallel(disk, workerDisk, jobs, out, state.DirectoryArg, state.UseNewest, state.Given);
}

// List only: the real disk behind a preview that writes nothing.
void Touch(ProgramHost& host, const ProgramState& state, Diagnostics& diagnostics) {
  RunPrinter run(host.Con, diagnostics);
  ListPrinter list(host.Con, diagnostics);
  Reporter& printer = state.ListOnly ? static_cast<Reporter&>(list) : run;
  PreviewDisk preview(host.Disk, printer, host.Settings);
  DiskInterface& disk = state.ListOnly ? preview : host.Disk;
  if (state.OneFileSystem) host.Disk.StayOnFileSystem();
  const std::uint32_t noStack =
      RunWithStack(kWalkStackBytes, kLeastWalkStackBytes, [&] { Walk(host, state, disk, printer); });
  if (noStack != 0) {
    diagnostics.Report(state.DirectoryArg, "no stack for the walk: " + host.Disk.ErrorText(noStack));
  }
}

// A slip such as `velmaron "$DIR"/ /S` with an empty DIR would reach every
// directory of the machine, and their times cannot be got back.
bool RefusedAsRoot(ProgramHost& host, const ProgramState& state, Diagnostics& diagnostics) {
  if (!state.Recurse || state.NoPreserveRoot || !host.Disk.NamedIsFileSystemRoot()) return false;
  diagnostics.Report(
      state.DirectoryArg,
      "refusing to walk the root of the file system with /S (--no-preserve-root overrides this)");
  return true;
}

// The text as a shell would quote it: as the report echoes it, but in the
// $'...' form also when a quote inside would end '...' early.
std::string QuotedText(const std::string& text) {
  return text.find('\'') == std::string::npos ? EchoedText(text) : QuotedName(text);
}

// A line far too long to be a time (a file piped in by mistake) is named on
// standard error by its beginning and its size: quoted whole, a 16 MiB line
// would make a log line of up to 64 MiB, and as many again in its copies.
constexpr std::size_t kMostRefusedBytes = 200;

std::string RefusedText(const std::string& text) {
  if (text.size() <= kMostRefusedBytes) return QuotedText(text);
  return QuotedText(text.substr(0, kMostRefusedBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

void ReportInvalidStamp(ProgramHost& host, const ProgramState& state) {
  host.Con.Beep();
  // Typed or piped text may hold a line end or an escape sequence: echoed
  // raw, it could forge a line of output or drive the terminal.
  host.Con.Write("Invalid timestamp: ");
  WriteEchoedText(state.StampText, [&](std::string_view piece) { host.Con.Write(piece); });
  host.Con.Write(".");
  host.Con.EndLine();
  host.Con.EndLine();
  ShowUsage(host.Con, host.Settings);
}

}  // namespace

void ReplaceFirst(std::string& S, const std::string& Find, const std::string& Repl) {
  const auto pos = S.find(Find);
  if (pos != std::string::npos) S.replace(pos, Find.size(), Repl);
}

int RunProgram(ProgramHost& host) {
  ProgramState state;
  for (const std::string& arg : host.Arguments) {
    if (arg.empty()) continue;  // the platforms never pass one; nothing to scan
    if (state.OptionsEnded) {
      TakePlainArgument(arg, state);
      continue;
    }
    if (IsHelpOption(arg)) {
      ShowUsage(host.Con, host.Settings);
      return 0;
    }
    if (ScanFlag(arg, state, host.LongOptions)) continue;
    if (ScanLongOptionEnd(arg, state, host.LongOptions)) continue;
    // Unknown options are ignored. A path may begin with "/" only where the
    // directory is expected: after it, such a word is never part of a time.
    if (arg.front() == '/' && (!state.DirectoryArg.empty() || !host.IsPathArgument(arg))) continue;
    TakePlainArgument(arg, state);
  }
  Diagnostics diagnostics(host.ErrorLine);
  if (state.Unknown) {
    diagnostics.Report(*state.Unknown, "unknown option");
    return kExitUnusable;
  }
  if (state.DirectoryArg.empty()) {
    ShowUsage(host.Con, host.Settings);
    return kExitUnusable;
  }
  if (state.BadJobs || state.JobsNext) {
    diagnostics.Report(host.LongOptions ? "--jobs" : "/J",
                       EchoedText(state.BadJobs.value_or("")) + " is no number of threads from 1 to 256");
    return kExitUnusable;
  }
  // What is checked is what is walked: the directory is opened once, and a
  // name that comes to mean another directory later changes nothing.
  host.Disk.OpenNamed(state.DirectoryArg);
  if (RefusedAsRoot(host, state, diagnostics)) return kExitUnusable;
  try {
    ChooseStamp(host, state);
    Touch(host, state, diagnostics);
  } catch (const EConvertError&) {
    // The screen on standard output is for a person; a script that keeps
    // only standard error must still see why the run did nothing.
    if (host.ErrorLine) host.ErrorLine("velmaron: invalid timestamp: " + RefusedText(state.StampText));
    ReportInvalidStamp(host, state);
    return kExitUnusable;
  } catch (const UnreadableInput& input) {
    Diagnostics(host.ErrorLine).Report("standard input", host.Disk.ErrorText(input.code));
    return kExitUnusable;
  }
  return diagnostics.AnyFailure() ? kExitFailed : kExitDone;
}

}  // namespace velmaron
