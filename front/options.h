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

struct Options {
  bool Help = false;  // "/?", "--help" and their kin: the usage screen, nothing else
  bool Recurse = false;
  bool UseCurrentTime = false;
  bool UseNewest = false;
  bool ReadPiped = false;
  bool ListOnly = false;
  bool NoPreserveRoot = false;
  bool OneFileSystem = false;
  bool Quiet = false;
  std::string DirectoryArg;
  std::string StampText;               // the time's words, joined by blanks
  std::optional<std::size_t> Jobs;     // none: the platform's choice for the directory
  std::optional<std::string> BadJobs;  // a thread count that is none, or "" when it is missing
  std::optional<std::string> Unknown;  // the first "--" word that is no option
};

// More threads than this only wait on each other.
inline constexpr std::size_t kMostJobs = 256;

// longOptions: whether "--" words are options (POSIX); isPathArgument: whether
// a word beginning with "/" is a path there, where only the directory may be one.
Options ReadOptions(const std::vector<std::string>& arguments, bool longOptions,
                    const std::function<bool(const std::string&)>& isPathArgument);

}  // namespace velmaron
