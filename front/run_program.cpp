#include "front/run_program.h"

#include <cstdint>
#include <optional>
#include <string>

#include "engine/walk_limit.h"
#include "front/invalid_stamp.h"
#include "front/options.h"
#include "front/posix_help.h"
#include "front/run_journal.h"
#include "front/undo.h"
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
  if (options.Refused) {
    diagnostics.Report(options.Refused->Word, options.Refused->Reason);
    return kExitUnusable;
  }
  if (options.JournalPath && options.NoJournal) {
    diagnostics.Report("--journal", "and --no-journal ask for opposites");
    return kExitUnusable;
  }
  if ((options.Undo || options.JournalList) &&
      (!options.StampText.empty() || options.Recurse || options.UseCurrentTime || options.ReadPiped ||
       options.Reference)) {
    diagnostics.Report(options.Undo ? "--undo" : "--journal-list",
                       "takes no time, /S, /T, /P or --reference: the journal says what was set");
    return kExitUnusable;
  }
  if (options.Undo || options.JournalList) return kExitDone;
  if (options.Reference && (!options.StampText.empty() || options.UseCurrentTime || options.ReadPiped)) {
    diagnostics.Report("--reference", "gives each directory its twin's time: no other time goes with it");
    return kExitUnusable;
  }
  if (options.DirectoryArg.empty()) {
    ShowUsage(host.Con, host.Settings, host.LongOptions);
    return kExitUnusable;
  }
  if (options.BadJobs) {
    diagnostics.Report(host.LongOptions ? "--jobs" : "/J",
                       EchoedText(*options.BadJobs) + " is no number of threads from 1 to 256");
    return kExitUnusable;
  }
  // A record format given for a run that lists nothing would be dropped.
  if ((options.Format != ListFormat::Plain || options.NullEnded) && !options.ListOnly) {
    diagnostics.Report(options.NullEnded ? "--null" : "--format",
                       "shapes the listing of /L, which is not asked for");
    return kExitUnusable;
  }
  return kExitDone;
}

// Where a "/" word that is no option is passed over (Windows), it is named,
// so that a mistyped /L is seen before the run it became; the status stays
// that of the run.
void ReportIgnoredWords(ProgramHost& host, const Options& options) {
  for (const std::string& word : options.Ignored) {
    host.ErrorLine("velmaron: " + EscapedName(word) + ": unknown option, ignored");
  }
}

// A second word that reads as a time and also names a directory is most
// likely a second directory (folders named by date): setting the first tree
// to that time could not be undone, so the run asks which was meant.
bool RefusedAsDirectory(ProgramHost& host, const Options& options, const std::optional<TMoment>& moment) {
  if (!moment || options.UseCurrentTime || options.ReadPiped) return false;
  // A time with its hours (a colon) is the way out the refusal names, and is
  // not looked up: smbnetfs answers a lookup of such a name, which SMB cannot
  // hold, by failing every later call on the mount.
  if (options.StampText.find(':') != std::string::npos || !host.NamesDirectory(options.StampText))
    return false;
  host.ErrorLine("velmaron: " + EchoedText(options.StampText) +
                 " is both a time and a directory; one directory is set at a time, and to mean the time, "
                 "write it with hours or pipe it with /P");
  return true;
}

void ShowHelp(ProgramHost& host, HelpAsked help) {
  if (help == HelpAsked::LongHelp) {
    ShowPosixHelp(host.Con, host.Settings);
  } else if (help == HelpAsked::Version) {
    ShowVersion(host.Con);
  } else {
    ShowUsage(host.Con, host.Settings, host.LongOptions);
  }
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

// The walk, with its journal made first where the run keeps one: a journal
// that cannot be made sets nothing. The journal ends with the run's status.
int JournaledWalk(ProgramHost& host, NamedTree& tree, const Options& options,
                  const std::optional<TMoment>& given, Diagnostics& diagnostics) {
  RunJournal journal;
  const JournalOpened opened = OpenRunJournal(host, options, options.DirectoryArg, host.Clock().Exact,
                                              tree.Disk(), diagnostics, journal);
  if (opened == JournalOpened::Failed) return kExitFailed;
  try {
    WalkWithPrinter(host, tree, options, given, diagnostics, journal);
  } catch (const WalkLimitReached& limit) {
    diagnostics.Report(limit.Path(), limit.Reason());
  }
  const int status = diagnostics.AnyFailure() ? kExitFailed : kExitDone;
  EndRunJournal(host, journal, status, tree.Disk(), diagnostics);
  return diagnostics.AnyFailure() ? kExitFailed : status;
}

}  // namespace

int RunProgram(ProgramHost& host) {
  const Options options = ReadOptions(host.Arguments, host.LongOptions, host.IsPathArgument);
  if (options.Help != HelpAsked::None) {
    ShowHelp(host, options.Help);
    return kExitDone;
  }
  ReportIgnoredWords(host, options);
  Diagnostics diagnostics(host.ErrorLine);
  if (const int refused = RefusedCommandLine(host, options, diagnostics); refused != kExitDone)
    return refused;
  if (options.JournalList) return ListJournals(host, diagnostics);
  if (options.Undo) return RunUndo(host, options, diagnostics);
  // What is checked is what is walked: the directory is opened once, and a
  // name that comes to mean another directory later changes nothing.
  const std::unique_ptr<NamedTree> tree = host.OpenNamed(options.DirectoryArg);
  if (RefusedAsRoot(*tree, options, diagnostics)) return kExitUnusable;
  std::string stampText = options.StampText;
  try {
    const std::optional<TMoment> moment = ChosenMoment(host, options, stampText);
    if (RefusedAsDirectory(host, options, moment)) return kExitUnusable;
    return JournaledWalk(host, *tree, options, moment, diagnostics);
  } catch (const EConvertError& refused) {
    ReportInvalidStamp(host.Con, host.ErrorLine, host.Settings, stampText, refused.what(), host.LongOptions);
    return kExitUnusable;
  } catch (const UnreadableInput& input) {
    diagnostics.Report("standard input", tree->Disk().ErrorText(input.code));
    return kExitUnusable;
  }
}

}  // namespace velmaron
