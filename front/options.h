// The command line read into what the run is to do: the switches, the
// directory and the words of a typed time. Nothing is done here; what cannot
// be used is kept to be reported by the run.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmaron {

// What a help option asks for: the usage screen ("/?" and its kin), or on
// POSIX the help and the version a GNU tool gives ("--help", "--version").
enum class HelpAsked { None, Screen, LongHelp, Version };

// How /L writes its lines: the program's own listing, or fixed fields for a
// script with the new time in ISO 8601 or in seconds since 1970.
enum class ListFormat { Plain, Iso, Epoch };

// A word the command line cannot be run with, and why.
struct RefusedWord {
  std::string Word;
  std::string Reason;
};

struct Options {
  HelpAsked Help = HelpAsked::None;
  bool Recurse = false;
  bool UseCurrentTime = false;
  bool UseNewest = false;
  bool ReadPiped = false;
  bool ListOnly = false;
  bool NoPreserveRoot = false;
  bool OneFileSystem = false;
  bool Quiet = false;
  ListFormat Format = ListFormat::Plain;
  bool NullEnded = false;             // -0: each listed record ends with a NUL byte
  std::vector<std::string> Excluded;  // --exclude: names that count as hidden
  std::string DirectoryArg;
  std::string StampText;               // the time's words, joined by blanks
  std::optional<std::size_t> Jobs;     // none: the platform's choice for the directory
  std::optional<std::string> BadJobs;  // a thread count that is none, or "" when it is missing
  std::optional<RefusedWord> Refused;  // the first word that makes the command line unusable
  std::vector<std::string> Ignored;    // "/" words that are no option, passed over (Windows)
  // The journal: the file it goes to (none: a new one in the state folder),
  // none at all, an undo (the directory argument names the journal; none:
  // the newest), the list of runs on record.
  std::optional<std::string> JournalPath;
  bool NoJournal = false;
  bool Undo = false;
  bool JournalList = false;
  std::optional<std::string> Reference;  // --reference: the twin tree times come from
};

// More threads than this only wait on each other.
inline constexpr std::size_t kMostJobs = 256;

// longOptions: whether the command line is a POSIX one, where "--" words are
// options and a "/" word that is none is refused rather than passed over;
// isPathArgument: whether a word beginning with "/" is a path there, where
// only the directory may be one.
Options ReadOptions(const std::vector<std::string>& arguments, bool longOptions,
                    const std::function<bool(const std::string&)>& isPathArgument);

}  // namespace velmaron
