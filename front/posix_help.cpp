/*
 * Writes the POSIX-style help and the version text to the console, each fixed string as one line.
 * The help is fixed text except for one line, the locale's format hint built from the settings. So
 * it goes out as two lists with that line written between them. Nothing here flushes the console
 * or reads back what was written; flushing is left to the caller.
 */
#include "front/posix_help.h"

#include "front/usage_screen.h"

namespace velmaron {
namespace {

// Each string is written and then ended by the console's own EndLine, so no string in the lists
// carries a line end of its own; an empty string gives a blank line.
void WriteLines(Console& console, std::initializer_list<const char*> lines) {
  for (const char* line : lines) {
    console.Write(line);
    console.EndLine();
  }
}

}  // namespace

// The output depends on the settings only through FormatHint, so two runs with the same settings
// print the same help.
void ShowPosixHelp(Console& console, const TFormatSettings& settings) {
  // The option lines are aligned by spaces inside the strings. The longest names push their text
  // past the column, and a continued description starts with a deeper indent, as the --exclude one
  // does.
  WriteLines(console, {
                          "Usage: velmaron [OPTION]... DIRECTORY [TIME]",
                          "  or:  COMMAND | velmaron [OPTION]... DIRECTORY /P",
                          "Set the last-write time of DIRECTORY (and with /S of every directory below",
                          "it, each before its parent) to that of its oldest visible entry, or to TIME.",
                          "",
                          "Options may stand before or after DIRECTORY; the / options in any case.",
                          "  /S                   process the subdirectories too",
                          "  /T, /C               use the current time",
                          "  /N                   use the newest entry's time instead of the oldest's",
                          "  /P                   read the time from the first line of standard input",
                          "  /L                   list the time each directory would get; change nothing",
                          "      --format=FORMAT  with /L, write fixed fields: FORMAT is iso or epoch",
                          "  -0, --null           with /L, fixed fields, each record ended by a NUL byte",
                          "      --exclude=GLOB   an entry whose name matches GLOB counts as hidden;",
                          "                         may be given more than once",
                          "      --jobs=N         walk the tree with N threads (1 to 256)",
                          "      --one-file-system  with /S, leave out directories on other file systems",
                          "      --no-preserve-root  allow /S on the root of the file system",
                          "      --quiet          no progress line on the terminal",
                          "      --journal=FILE   write this run's journal to FILE, not the state folder",
                          "      --no-journal     keep no journal of this run",
                          "      --undo [FILE]    give back the times the latest run (or FILE's) replaced",
                          "      --journal-list   show the runs on record, newest first",
                          "      --reference=REF  give each directory the time of its twin below REF",
                          "      --               every later word is DIRECTORY or part of TIME",
                          "  -h, --help           show this help and exit",
                          "      --version        show the version and exit",
                          "  /?                   show the program's usage screen and exit",
                          "",
                          "Hidden entries (a leading dot, or the Windows attribute on NTFS and FAT)",
                          "count for nothing and hidden directories are not entered.",
                          "",
                          "TIME is a date, a date and time, or a time alone, in the locale's own",
                          "format or as date writes it, or ISO 8601 (2010-07-15T13:30:04+05:30);",
                          "several words are joined with blanks. The locale's format here is:",
                      });
  // The hint is indented two spaces like the option lines and follows right after the line that
  // announces it with a colon.
  console.Write("  ");
  console.Write(FormatHint(settings));
  console.EndLine();
  // The second list opens with an empty line, which parts the hint from the exit statuses.
  WriteLines(console, {
                          "",
                          "Exit status:",
                          " 0  if every directory that was to be set was set,",
                          " 1  if a directory could not be set, opened or searched,",
                          " 2  if the command line cannot be used.",
                          "",
                          "Full documentation: man velmaron",
                      });
}

// The first line names the program and its version. VELMARON_VERSION must expand to a string
// literal, since it is joined to "velmaron " at compile time.
void ShowVersion(Console& console) {
  WriteLines(console, {
                          "velmaron " VELMARON_VERSION,
                          "Copyright (C) 2026 The velmaron authors",
                          "License MIT: <https://opensource.org/licenses/MIT>",
                          "This is free software: you are free to change and redistribute it.",
                          "There is NO WARRANTY, to the extent permitted by law.",
                      });
}

}  // namespace velmaron
