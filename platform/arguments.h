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
// Whether --no-preserve-root, --one-file-system and --quiet are options here.
bool TakesLongOptions();

}  // namespace velmaron
