// The command line as each system hands it over and reads it.
#pragma once

#include <string>
#include <vector>

namespace velmaron {

// The arguments after the program's name; empty arguments never appear.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Whether an argument beginning with "/" is a path, not an option: on POSIX
// one that names an existing entry or holds a second "/" (a missing absolute
// path is then reported, not taken for an unknown option); never on Windows.
bool SlashArgumentNamesPath(const std::string& arg);
// Whether the command line is a POSIX one: --no-preserve-root,
// --one-file-system, --quiet and the other "--" options, the help of a POSIX
// tool, and a "/" word that is no option refused rather than passed over.
bool TakesLongOptions();
// Whether a word given as the time also names an existing directory, which a
// run refuses to guess between: on POSIX; never on Windows, where the
// command line keeps its original reading.
bool TimeWordNamesDirectory(const std::string& word);
// Whether names that differ only in the case of A to Z are the same name
// (Windows), for the patterns of --exclude.
bool NamesIgnoreCase();

}  // namespace velmaron
