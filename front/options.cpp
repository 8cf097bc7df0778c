#include "front/options.h"

#include "text/ascii_text.h"

namespace velmaron {
namespace {

// What the scan carries from one word to the next.
struct Scan {
  Options options;
  bool jobsNext = false;      // the word after "--jobs" is the count
  bool optionsEnded = false;  // "--" was given: every later word is plain
};

std::string UpperCase(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// "--jobs N", "--jobs=N" on POSIX, "/J:N" on Windows.
bool ScanJobs(const std::string& arg, const std::string& upper, Scan& scan, bool longOptions) {
  std::string count;
  if (scan.jobsNext) {
    scan.jobsNext = false;
    count = arg;
  } else if (longOptions && upper == "--JOBS") {
    return scan.jobsNext = true;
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
    scan.options.BadJobs = count;
  } else {
    scan.options.Jobs = jobs;
  }
  return true;
}

// "--help" and "-h" because that is what a POSIX user types first.
bool IsHelpOption(const std::string& arg) {
  if (arg == "/?" || arg == "-?") return true;
  const std::string upper = UpperCase(arg);
  return upper == "/H" || upper == "/VERSION" || upper == "--VERSION" || upper == "--HELP" || upper == "-H";
}

bool ScanFlag(const std::string& arg, Scan& scan, bool longOptions) {
  const std::string upper = UpperCase(arg);
  Options& o = scan.options;
  if (ScanJobs(arg, upper, scan, longOptions)) return true;
  if (upper == "/S") return o.Recurse = true;
  if (upper == "/C" || upper == "/T") return o.UseCurrentTime = true;
  if (upper == "/N") return o.UseNewest = true;
  if (upper == "/P") return o.ReadPiped = true;
  if (upper == "/L") return o.ListOnly = true;
  // The one long option Windows takes too, where the root of the drive that
  // holds the system is refused as "/" is on POSIX.
  if (upper == "--NO-PRESERVE-ROOT") return o.NoPreserveRoot = true;
  if (!longOptions) return false;
  if (upper == "--ONE-FILE-SYSTEM") return o.OneFileSystem = true;
  if (upper == "--QUIET") return o.Quiet = true;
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
  } else if (!scan.options.Unknown) {
    scan.options.Unknown = arg;
  }
  return true;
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
    if (IsHelpOption(arg)) {
      o.Help = true;
      return scan.options;
    }
    if (ScanFlag(arg, scan, longOptions)) continue;
    if (ScanLongOptionEnd(arg, scan, longOptions)) continue;
    // Unknown options are ignored. A path may begin with "/" only where the
    // directory is expected: after it, such a word is never part of a time.
    if (arg.front() == '/' && (!o.DirectoryArg.empty() || !isPathArgument(arg))) continue;
    TakePlainArgument(arg, o);
  }
  // "--jobs" as the last word: a count that is missing.
  if (scan.jobsNext && !o.BadJobs) o.BadJobs = "";
  return scan.options;
}

}  // namespace velmaron
