#include "front/run_program.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/walk_limit.h"
#include "front/invalid_stamp.h"
#include "front/options.h"
#include "front/usage_screen.h"
#include "front/walk.h"
#include "text/escaped_name.h"

namespace velmaron {
namespace {

// Standard input that cannot be read has no line to give, not an empty one.
struct UnreadableInput {
  std::uint32_t code;
};

// The year on the clock, for a date written without one; outside the years a
// directory can hold, that of the instant in UTC.
int CurrentYear(const TMoment& now) {
  if (now.HasDate()) return UnpackDosDate(now.Local)->Year;
  constexpr std::int64_t kDay = 86400;
  const std::int64_t days = now.Exact.Seconds / kDay - (now.Exact.Seconds % kDay < 0 ? 1 : 0);
  return DecodeStamp(EncodeDate(1970, 1, 1) + static_cast<TStamp>(days)).Year;
}

// The moment to set everywhere; none when each directory's entries decide.
std::optional<TMoment> ChosenMoment(ProgramHost& host, const Options& options, std::string& stampText) {
  if (options.UseCurrentTime) return host.Clock();
  if (options.ReadPiped) {
    stampText = host.Con.ReadLine();
    if (const std::uint32_t error = host.Con.InputError(); error != 0) throw UnreadableInput{error};
    // Only the beginning of an overlong line is there: it may look like a
    // time, but the line as a whole is not one.
    if (host.Con.InputLineCut()) throw EConvertError("piped line too long");
  }
  if (stampText.empty()) return std::nullopt;
  return ReadTypedMoment(stampText, host.Settings, CurrentYear(host.Clock()), host.Moments);
}

// What makes the command line unusable, reported; kExitDone when nothing does.
int RefusedCommandLine(ProgramHost& host, const Options& options, Diagnostics& diagnostics) {
  if (options.Unknown) {
    diagnostics.Report(*options.Unknown, "unknown option");
    return kExitUnusable;
  }
  if (options.DirectoryArg.empty()) {
    ShowUsage(host.Con, host.Settings);
    return kExitUnusable;
  }
  if (options.BadJobs) {
    diagnostics.Report(host.LongOptions ? "--jobs" : "/J",
                       EchoedText(*options.BadJobs) + " is no number of threads from 1 to 256");
    return kExitUnusable;
  }
  return kExitDone;
}

// A slip such as `velmaron "$DIR"/ /S` with an empty DIR would reach every
// directory of the machine, and their times cannot be got back.
bool RefusedAsRoot(const NamedTree& tree, const Options& options, Diagnostics& diagnostics) {
  if (!options.Recurse || options.NoPreserveRoot || !tree.IsFileSystemRoot()) return false;
  diagnostics.Report(
      options.DirectoryArg,
      "refusing to walk the root of the file system with /S (--no-preserve-root overrides this)");
  return true;
}

}  // namespace

int RunProgram(ProgramHost& host) {
  const Options options = ReadOptions(host.Arguments, host.LongOptions, host.IsPathArgument);
  if (options.Help) {
    ShowUsage(host.Con, host.Settings);
    return kExitDone;
  }
  Diagnostics diagnostics(host.ErrorLine);
  if (const int refused = RefusedCommandLine(host, options, diagnostics); refused != kExitDone)
    return refused;
  // What is checked is what is walked: the directory is opened once, and a
  // name that comes to mean another directory later changes nothing.
  const std::unique_ptr<NamedTree> tree = host.OpenNamed(options.DirectoryArg);
  if (RefusedAsRoot(*tree, options, diagnostics)) return kExitUnusable;
  std::string stampText = options.StampText;
  try {
    WalkWithPrinter(host, *tree, options, ChosenMoment(host, options, stampText), diagnostics);
  } catch (const EConvertError& refused) {
    ReportInvalidStamp(host.Con, host.ErrorLine, host.Settings, stampText, refused.what());
    return kExitUnusable;
  } catch (const WalkLimitReached& limit) {
    diagnostics.Report(limit.Path(), limit.Reason());
    return kExitFailed;
  } catch (const UnreadableInput& input) {
    diagnostics.Report("standard input", tree->Disk().ErrorText(input.code));
    return kExitUnusable;
  }
  return diagnostics.AnyFailure() ? kExitFailed : kExitDone;
}

}  // namespace velmaron
