#include "front/options.h"

#include "text/ascii_text.h"

namespace velmaron {
namespace {

// An option whose value is the next word.
enum class Pending { None, Jobs, Format, Exclude, Journal, Reference };

// What the scan carries from one word to the next.
struct Scan {
  Options options;
  Pending pending = Pending::None;
  bool optionsEnded = false;  // "--" was given: every later word is plain
};

std::string UpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

void Refuse(Options& o, std::string word, std::string reason) {
  if (!o.Refused) o.Refused = RefusedWord{std::move(word), std::move(reason)};
}

void TakeJobs(const std::string& count, Options& o) {
  std::size_t jobs = 0;
  for (const char c : count) {
    jobs = (IsDigit(c) && jobs <= kMostJobs) ? jobs * 10 + static_cast<std::size_t>(c - '0') : kMostJobs + 1;
  }
  if (count.empty() || jobs == 0 || jobs > kMostJobs) {
    o.BadJobs = count;
  } else {
    o.Jobs = jobs;
  }
}

void TakeFormat(const std::string& name, Options& o) {
  const std::string upper = UpperCase(name);
  if (upper == "ISO") {
    o.Format = ListFormat::Iso;
  } else if (upper == "EPOCH") {
    o.Format = ListFormat::Epoch;
  } else {
    Refuse(o, "--format", "'" + name + "' is no format: iso or epoch");
  }
}

void TakeValue(Pending option, const std::string& value, Options& o) {
  if (option == Pending::Jobs) TakeJobs(value, o);
  if (option == Pending::Format) TakeFormat(value, o);
  if (option == Pending::Exclude) o.Excluded.push_back(value);
  if (option == Pending::Journal) o.JournalPath = value;
  if (option == Pending::Reference) o.Reference = value;
}

// "--name VALUE" and "--name=VALUE"; true when arg was such an option.
bool ScanValued(const std::string& arg, const std::string& upper, const char* name, Pending option,
                Scan& scan) {
  const std::string flag = name;
  if (upper == flag) {
    scan.pending = option;
    return true;
  }
  if (upper.rfind(flag + "=", 0) != 0) return false;
  TakeValue(option, arg.substr(flag.size() + 1), scan.options);
  return true;
}

// The options that take a value: "--jobs N" on POSIX, "/J:N" on Windows;
// "--format F" on POSIX; "--exclude GLOB", "--journal FILE" and
// "--reference DIR" on both.
bool ScanValuedOption(const std::string& arg, const std::string& upper, Scan& scan, bool longOptions) {
  if (scan.pending != Pending::None) {
    TakeValue(scan.pending, arg, scan.options);
    scan.pending = Pending::None;
    return true;
  }
  if (ScanValued(arg, upper, "--EXCLUDE", Pending::Exclude, scan) ||
      ScanValued(arg, upper, "--JOURNAL", Pending::Journal, scan) ||
      ScanValued(arg, upper, "--REFERENCE", Pending::Reference, scan))
    return true;
  if (!longOptions) {
    if (upper.rfind("/J:", 0) != 0) return false;
    TakeJobs(arg.substr(3), scan.options);
    return true;
  }
  return ScanValued(arg, upper, "--JOBS", Pending::Jobs, scan) ||
         ScanValued(arg, upper, "--FORMAT", Pending::Format, scan);
}

// "/?" and its kin show the usage screen everywhere. On POSIX "--help" and
// "-h" (what a POSIX user types first) give the help of a POSIX tool, and
// "--version" its one line.
HelpAsked HelpOption(const std::string& arg, bool longOptions) {
  const std::string upper = UpperCase(arg);
  if (longOptions && (upper == "--HELP" || upper == "-H")) return HelpAsked::LongHelp;
  if (longOptions && upper == "--VERSION") return HelpAsked::Version;
  const bool screen = arg == "/?" || arg == "-?" || upper == "/H" || upper == "/VERSION" ||
                      upper == "--VERSION" || upper == "--HELP" || upper == "-H";
  return screen ? HelpAsked::Screen : HelpAsked::None;
}

bool ScanFlag(const std::string& arg, Scan& scan, bool longOptions) {
  const std::string upper = UpperCase(arg);
  Options& o = scan.options;
  if (ScanValuedOption(arg, upper, scan, longOptions)) return true;
  if (upper == "/S") return o.Recurse = true;
  if (upper == "/C" || upper == "/T") return o.UseCurrentTime = true;
  if (upper == "/N") return o.UseNewest = true;
  if (upper == "/P") return o.ReadPiped = true;
  if (upper == "/L") return o.ListOnly = true;
  // The one long option Windows takes too, where the root of the drive that
  // holds the system is refused as "/" is on POSIX.
  if (upper == "--NO-PRESERVE-ROOT") return o.NoPreserveRoot = true;
  // The journal's words, taken on both systems: a run's times can be got back.
  if (upper == "--NO-JOURNAL") return o.NoJournal = true;
  if (upper == "--UNDO") return o.Undo = true;
  if (upper == "--JOURNAL-LIST") return o.JournalList = true;
  if (!longOptions) return false;
  if (upper == "--ONE-FILE-SYSTEM") return o.OneFileSystem = true;
  if (upper == "--QUIET") return o.Quiet = true;
  if (upper == "-0" || upper == "--NULL") return o.NullEnded = true;
  return false;
}

// Where long options exist, a "--" word that is none is a slip (--quite),
// not a directory or a time: taken as one, it would be reported as an
// unreadable time or walked as a directory. "--" itself ends the options, so
// that a directory named "--x" can still be given.
bool ScanLongOptionEnd(const std::string& arg, Scan& scan, bool longOptions) {
  if (!longOptions || arg.rfind("--", 0) != 0) return false;
  if (arg == "--") {
    scan.optionsEnded = true;
  } else {
    Refuse(scan.options, arg, "unknown option");
  }
  return true;
}

// A "/" word that is no option and not the directory. On Windows it is passed
// over, as the program always did, and named on standard error; on POSIX it
// may be a path as well as a slip, a second directory or a mistyped /L, and
// running without it could change what was meant to be kept.
void ScanStraySlashWord(const std::string& arg, Scan& scan, bool longOptions, bool isPath) {
  Options& o = scan.options;
  if (!longOptions) {
    o.Ignored.push_back(arg);
  } else {
    Refuse(o, arg,
           !o.DirectoryArg.empty() && isPath ? "a second directory or an unknown option" : "unknown option");
  }
}

void TakePlainArgument(const std::string& arg, Options& o) {
  if (o.DirectoryArg.empty()) {
    o.DirectoryArg = arg;
  } else if (o.StampText.empty()) {
    o.StampText = arg;
  } else {
    o.StampText += ' ';
    o.StampText += arg;
  }
}

// An option still waiting for its value when the words ran out.
void RefuseMissingValue(Scan& scan) {
  Options& o = scan.options;
  if (scan.pending == Pending::Jobs && !o.BadJobs) o.BadJobs = "";
  if (scan.pending == Pending::Format) Refuse(o, "--format", "a format is missing: iso or epoch");
  if (scan.pending == Pending::Exclude) Refuse(o, "--exclude", "a pattern is missing");
  if (scan.pending == Pending::Journal) Refuse(o, "--journal", "a file is missing");
  if (scan.pending == Pending::Reference) Refuse(o, "--reference", "a directory is missing");
}

}  // namespace

Options ReadOptions(const std::vector<std::string>& arguments, bool longOptions,
                    const std::function<bool(const std::string&)>& isPathArgument) {
  Scan scan;
  Options& o = scan.options;
  for (const std::string& arg : arguments) {
    if (arg.empty()) continue;  // the platforms never pass one; nothing to scan
    if (scan.optionsEnded) {
      TakePlainArgument(arg, o);
      continue;
    }
    if (scan.pending == Pending::None) {
      if (const HelpAsked help = HelpOption(arg, longOptions); help != HelpAsked::None) {
        o.Help = help;
        return scan.options;
      }
    }
    if (ScanFlag(arg, scan, longOptions)) continue;
    if (ScanLongOptionEnd(arg, scan, longOptions)) continue;
    // A path may begin with "/" only where the directory is expected: after
    // it, such a word is never part of a time.
    if (arg.front() == '/' && (!o.DirectoryArg.empty() || !isPathArgument(arg))) {
      ScanStraySlashWord(arg, scan, longOptions, isPathArgument(arg));
      continue;
    }
    TakePlainArgument(arg, o);
  }
  RefuseMissingValue(scan);
  return scan.options;
}

}  // namespace velmaron
