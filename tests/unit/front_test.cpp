#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "front/run_program.h"
#include "front/usage_screen.h"
#include "support/dates.h"
#include "support/format_settings.h"
#include "support/memory_disk.h"
#include "support/recording_console.h"

namespace velmaron {
namespace {

using testing::GermanLike;
using testing::MemoryDisk;
using testing::RecordingConsole;

// The usage screen's fixed lines, as the end-to-end tests read them too, with
// the line ends the console writes.
std::string UsageHead(const char* path = VELMARON_USAGE_HEAD_FILE) {
  std::ifstream file(path, std::ios::binary);
  std::string text, line;
  while (std::getline(file, line)) text += line + "\r\n";
  return text;
}

const std::string kUsageTail =
    "Your system timestamp format is: 'DD.MM.YYYY HH:NN:SS'.\r\n"
    "(DD = day, MM = month, YYYY = year, HH = hours, NN = minutes, SS = seconds)\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n";
const std::string kUsage = UsageHead() + kUsageTail;

TEST(UsageScreen, IsTwentyFourLinesWithTheHintOfTheSettings) {
  RecordingConsole console;
  ShowUsage(console, GermanLike());
  EXPECT_EQ(console.output, kUsage);
  // On POSIX the lines that are not true there are adapted, the others kept.
  RecordingConsole posix;
  ShowUsage(posix, GermanLike(), true);
  EXPECT_EQ(posix.output, UsageHead(VELMARON_USAGE_HEAD_POSIX_FILE) + kUsageTail);
}

TEST(ReplaceFirst, ReplacesOnlyTheFirstOccurrence) {
  struct Case {
    const char *text, *find, *repl, *expected;
  };
  for (const Case c : {Case{"a11b11", "11", "MM", "aMMb11"}, Case{"abc", "x", "y", "abc"},
                       Case{"11", "11", "", ""}, Case{"3333-11", "3333", "YYYY", "YYYY-11"}}) {
    std::string s = c.text;
    ReplaceFirst(s, c.find, c.repl);
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

// The refusal's reason where no form nearly read the text, and what every locale reads.
const std::string kNoForm =
    ": does not match DD.MM.YYYY HH:NN:SS; read in every locale: ISO 8601 (date -Iseconds), RFC 5322 (date "
    "-R), "
    "LC_ALL=C date";

const TDosDate kPhotosBefore = PackDosDate(2020, 1, 1, 0, 0, 0);
const TDosDate kSubBefore = PackDosDate(2004, 1, 1, 0, 0, 0);

// A small tree: "photos" holds one file from 2003 and one from 2005, and a
// subdirectory holding a file from 2001.
MemoryDisk PhotosTree() {
  MemoryDisk disk;
  disk.AddDir("photos", kPhotosBefore);
  disk.AddFile("photos/a.jpg", PackDosDate(2003, 1, 1, 0, 0, 0));
  disk.AddFile("photos/b.jpg", PackDosDate(2005, 1, 1, 0, 0, 0));
  disk.AddDir("photos/sub", kSubBefore);
  disk.AddFile("photos/sub/c.jpg", PackDosDate(2001, 1, 1, 0, 0, 0));
  return disk;
}

// One run of the program on a tree of its own: every case of a table builds
// a fresh world, so no case sees what an earlier one set.
struct ProgramWorld {
  explicit ProgramWorld(MemoryDisk tree = PhotosTree()) : disk(std::move(tree)) {}

  // adjust: what a case changes in the host (and the console) before the run.
  int Run(std::vector<std::string> args, std::string input = {},
          const std::function<void(ProgramHost&)>& adjust = {}) {
    console = RecordingConsole(std::move(input));
    ProgramHost host{std::move(args), GermanLike(), testing::ClockAt(2012, 6, 15), console, disk.Opener()};
    host.IsPathArgument = [](const std::string& arg) { return arg == "/abs/photos"; };
    host.Clock = [] {
      return MomentAt(TInstant{*ReadingSeconds(PackDosDate(2012, 6, 15, 9, 30, 6)) + 1, 600'000'000}, 0,
                      false);
    };
    errorLines.clear();
    host.ErrorLine = [this](std::string_view line) { errorLines.emplace_back(line); };
    if (adjust) adjust(host);
    return RunProgram(host);
  }

  MemoryDisk disk;
  RecordingConsole console;
  std::vector<std::string> errorLines;
};

std::string Label(const std::vector<std::string>& args) {
  std::string label;
  for (const auto& a : args) label += a + " ";
  return label;
}

TEST(RunProgram, ArgumentScan) {
  struct Case {
    std::vector<std::string> Args;
    std::string Input = "";
    int ExitCode = 0;
    std::string Output = "";                            // "usage" for the usage screen alone
    TDosDate Photos = kPhotosBefore, Sub = kSubBefore;  // expected times afterwards
    int LinesRead = 0;
    std::vector<std::string> ErrorLines = {};
  };
  const TDosDate oldest = PackDosDate(2003, 1, 1, 0, 0, 0);
  const TDosDate newest = PackDosDate(2005, 1, 1, 0, 0, 0);
  const TDosDate given = PackDosDate(2007, 12, 31, 13, 0, 0);
  const TDosDate now = PackDosDate(2012, 6, 15, 9, 30, 6);
  const std::string invalid = "Invalid timestamp: ";
  const std::string missing = "The system cannot find the path specified";
  const Case cases[] = {
      {.Args = {"/S"}, .ExitCode = 2, .Output = "usage"},
      {.Args = {}, .ExitCode = 2, .Output = "usage"},
      {.Args = {"photos", "/?"}, .Output = "usage"},
      {.Args = {"photos", "/s", "--version"}, .Output = "usage"},
      {.Args = {"-?", "photos"}, .Output = "usage"},
      {.Args = {"/h"}, .Output = "usage"},
      {.Args = {"photos"}, .Photos = oldest},
      {.Args = {"/s", "photos"},
       .Photos = PackDosDate(2001, 1, 1, 0, 0, 0),
       .Sub = PackDosDate(2001, 1, 1, 0, 0, 0)},
      {.Args = {"photos", "/N"}, .Photos = newest},
      // Where "/" words are options (Windows), one that is none is passed
      // over and named.
      {.Args = {"photos", "/X"}, .Photos = oldest, .ErrorLines = {"velmaron: /X: unknown option, ignored"}},
      {.Args = {"photos", "31.12.2007", "13:00"}, .Photos = given},
      {.Args = {"photos", "/S", "31.12.2007 13:00"}, .Photos = given, .Sub = given},
      {.Args = {"photos", "/T"}, .Photos = now},
      {.Args = {"photos", "/c"}, .Photos = now},
      {.Args = {"photos", "nonsense", "/T"}, .Photos = now},
      {.Args = {"photos", "/P"}, .Input = "31.12.2007 13:00\r\nignored\n", .Photos = given, .LinesRead = 1},
      {.Args = {"photos", "/P", "01.01.2001"},
       .Input = "31.12.2007 13:00\n",
       .Photos = given,
       .LinesRead = 1},
      {.Args = {"photos", "/P"}, .Input = "\n", .Photos = oldest, .LinesRead = 1},
      {.Args = {"photos", "/P", "/T"}, .Input = "31.12.2007 13:00\n", .Photos = now},
      {.Args = {"photos", "31.12.9999"}, .Photos = oldest},
      // A timestamp that cannot be read makes the command line unusable, on
      // standard error too, for a script that keeps only that.
      {.Args = {"photos", "nonsense"},
       .ExitCode = 2,
       .Output = invalid + "'nonsense'.\r\n\r\n",
       .ErrorLines = {"velmaron: invalid timestamp: 'nonsense'" + kNoForm}},
      {.Args = {"photos", "dir2"},
       .ExitCode = 2,
       .Output = invalid + "'dir2'.\r\n\r\n",
       .ErrorLines = {"velmaron: invalid timestamp: 'dir2'" + kNoForm}},
      {.Args = {"photos", "-s"},
       .ExitCode = 2,
       .Output = invalid + "'-s'.\r\n\r\n",
       .ErrorLines = {"velmaron: invalid timestamp: '-s'" + kNoForm}},
      {.Args = {"photos", "/P"},
       .Input = "12.11.2008\t13:44\n",
       .ExitCode = 2,
       // A tab is no blank to a terminal: the echo escapes it.
       .Output = invalid + "$'12.11.2008\\t13:44'.\r\n\r\n",
       .LinesRead = 1,
       .ErrorLines = {"velmaron: invalid timestamp: $'12.11.2008\\t13:44'" + kNoForm}},
      // A line far too long for a time is named by its beginning and size.
      {.Args = {"photos", "/P"},
       .Input = std::string(300, 'x') + "\n",
       .ExitCode = 2,
       .Output = invalid + "'" + std::string(300, 'x') + "'.\r\n\r\n",
       .LinesRead = 1,
       .ErrorLines = {"velmaron: invalid timestamp: '" + std::string(200, 'x') + "'... (300 bytes)" +
                      kNoForm}},
      {.Args = {"photos", "it's", "noon"},
       .ExitCode = 2,
       .Output = invalid + "'it's noon'.\r\n\r\n",
       .ErrorLines = {"velmaron: invalid timestamp: $'it\\'s noon'" + kNoForm}},
      {.Args = {"--help"}, .Output = "usage"},
      {.Args = {"photos", "-h"}, .Output = "usage"},
      {.Args = {"/abs/photos"}, .ExitCode = 1, .ErrorLines = {"velmaron: /abs/photos: " + missing}},
      {.Args = {"/abs/other"},
       .ExitCode = 2,
       .Output = "usage",
       .ErrorLines = {"velmaron: /abs/other: unknown option, ignored"}},
      // Once the directory is named, a "/" word is never part of the time,
      // even where it names a path.
      {.Args = {"photos", "31.12.2007", "/abs/photos", "13:00"},
       .Photos = given,
       .ErrorLines = {"velmaron: /abs/photos: unknown option, ignored"}},
      {.Args = {"missing", "/S"}, .ExitCode = 1, .ErrorLines = {"velmaron: missing: " + missing}},
      {.Args = {"photos", "/l", "/S"},
       .Output = "01.01.2001 00:00:00  was 01.01.2004 00:00:00  photos/sub\r\n"
                 "01.01.2001 00:00:00  was 01.01.2020 00:00:00  photos\r\n"},
      // A listing fails as the run it shows would.
      {.Args = {"photos", "/l", "01.01.1970"},
       .ExitCode = 1,
       .Output = "Error 87  photos\r\n",
       .ErrorLines = {"velmaron: photos: the given time lies outside 1980 to 2107; time kept"}},
      {.Args = {"/L", "photos", "2007-12-31T13:00:01"},
       .Output = "31.12.2007 13:00:00  was 01.01.2020 00:00:00  photos\r\n"},
      {.Args = {"photos", "2007-12-31 13:00"}, .Photos = given},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.Args));
    ProgramWorld world;
    EXPECT_EQ(world.Run(c.Args, c.Input), c.ExitCode);
    const bool invalidReport = c.Output.rfind(invalid, 0) == 0;
    const std::string expected = c.Output == "usage" ? kUsage : invalidReport ? c.Output + kUsage : c.Output;
    EXPECT_EQ(world.console.output, expected);
    EXPECT_EQ(world.console.beeps, invalidReport ? 1 : 0);
    EXPECT_EQ(world.disk.TimeOf("photos"), c.Photos);
    EXPECT_EQ(world.disk.TimeOf("photos/sub"), c.Sub);
    EXPECT_EQ(world.console.linesRead, c.LinesRead);
    EXPECT_EQ(world.errorLines, c.ErrorLines);
  }
}

// The root is refused for /S before anything is read, the piped line
// included; its own time alone, or --no-preserve-root, is allowed. The long
// options, and "--" that ends them, are options only where the platform
// takes them.
TEST(RunProgram, TheRootAndTheLongOptions) {
  struct Case {
    std::vector<std::string> Args;
    bool LongOptions = true;
    int ExitCode = 0;
    bool Set = false;     // photos got the given time
    bool Screen = false;  // the invalid-timestamp report and usage on standard output
    int LinesRead = 0;
    std::vector<std::string> ErrorLines = {};
  };
  const std::string refused =
      "velmaron: photos: refusing to walk the root of the file system with /S (--no-preserve-root overrides "
      "this)";
  const Case cases[] = {
      {.Args = {"photos", "/S", "31.12.2007"}, .ExitCode = 2, .ErrorLines = {refused}},
      {.Args = {"photos", "/S", "/P"}, .ExitCode = 2, .ErrorLines = {refused}},
      {.Args = {"photos", "/S", "/L", "31.12.2007"}, .ExitCode = 2, .ErrorLines = {refused}},
      {.Args = {"photos", "31.12.2007"}, .Set = true},
      {.Args = {"photos", "/S", "--no-preserve-root", "31.12.2007"}, .Set = true},
      {.Args = {"photos", "/S", "--No-Preserve-Root", "/P"}, .Set = true, .LinesRead = 1},
      {.Args = {"photos", "--quiet", "--one-file-system", "31.12.2007"}, .Set = true},
      // Windows refuses its system drive's root alike, and takes the override.
      {.Args = {"photos", "/S", "31.12.2007"}, .LongOptions = false, .ExitCode = 2, .ErrorLines = {refused}},
      {.Args = {"photos", "/S", "--no-preserve-root", "31.12.2007"}, .LongOptions = false, .Set = true},
      // Where they are no options they are plain words: here, the timestamp.
      {.Args = {"photos", "--quiet"},
       .LongOptions = false,
       .ExitCode = 2,
       .Screen = true,
       .ErrorLines = {"velmaron: invalid timestamp: '--quiet'" + kNoForm}},
      // A slip in a long option is named, not read as a time or a directory.
      {.Args = {"photos", "--quite"}, .ExitCode = 2, .ErrorLines = {"velmaron: --quite: unknown option"}},
      {.Args = {"--one-file-systems", "photos", "/S"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --one-file-systems: unknown option"}},
      {.Args = {"--x", "--y"}, .ExitCode = 2, .ErrorLines = {"velmaron: --x: unknown option"}},
      // After "--" every word is plain: the directory, then the time.
      {.Args = {"--", "photos", "31.12.2007"}, .Set = true},
      {.Args = {"photos", "--", "31.12.2007"}, .Set = true},
      {.Args = {"photos", "--", "--quiet"},
       .ExitCode = 2,
       .Screen = true,
       .ErrorLines = {"velmaron: invalid timestamp: '--quiet'" + kNoForm}},
      {.Args = {"photos", "--", "/P"},
       .ExitCode = 2,
       .Screen = true,
       .ErrorLines = {"velmaron: invalid timestamp: '/P'" + kNoForm}},
      {.Args = {"photos", "--", "--help"},
       .ExitCode = 2,
       .Screen = true,
       .ErrorLines = {"velmaron: invalid timestamp: '--help'" + kNoForm}},
      {.Args = {"--", "/abs/other"},
       .ExitCode = 1,
       .ErrorLines = {"velmaron: /abs/other: The system cannot find the path specified"}},
      // Where "/" starts the options, "--" is a word like any other.
      {.Args = {"photos", "--", "31.12.2007"},
       .LongOptions = false,
       .ExitCode = 2,
       .Screen = true,
       .ErrorLines = {"velmaron: invalid timestamp: '-- 31.12.2007'" + kNoForm}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.Args));
    ProgramWorld world;
    EXPECT_EQ(world.Run(c.Args, "31.12.2007\n",
                        [&](ProgramHost& host) {
                          host.LongOptions = c.LongOptions;
                          world.disk.MarkFileSystemRoot("photos");
                        }),
              c.ExitCode);
    EXPECT_EQ(world.disk.TimeOf("photos"), c.Set ? PackDosDate(2007, 12, 31, 0, 0, 0) : kPhotosBefore);
    EXPECT_EQ(world.console.linesRead, c.LinesRead);
    EXPECT_EQ(world.errorLines, c.ErrorLines);
    EXPECT_EQ(world.console.output.empty(), !c.Screen);
    // The directory checked is the one opened for the walk, opened once.
    if (c.Set || c.ErrorLines == std::vector<std::string>{refused}) {
      EXPECT_EQ(world.disk.OpenedNamed(), std::vector<std::string>{"photos"});
    }
    EXPECT_LE(world.disk.OpenedNamed().size(), 1u);
  }
}

// Standard input that cannot be read is no empty line: nothing is set.
TEST(RunProgram, AnUnreadablePipedInputIsAnError) {
  for (const bool recurse : {false, true}) {
    SCOPED_TRACE(recurse);
    ProgramWorld world;
    std::vector<std::string> args{"photos", "/P"};
    if (recurse) args.push_back("/S");
    EXPECT_EQ(world.Run(args, "", [&](ProgramHost&) { world.console.inputError = 9; }), kExitUnusable);
    EXPECT_EQ(world.console.output, "");
    EXPECT_TRUE(world.disk.SetLog().empty());
    EXPECT_EQ(world.errorLines, std::vector<std::string>{"velmaron: standard input: error 9"});
  }
}

// A listing whose reader has gone ends there; the run does not.
TEST(RunProgram, AListingEndsWhenItsReaderGoes) {
  for (const bool listing : {true, false}) {
    SCOPED_TRACE(listing);
    MemoryDisk emptyDirs;
    emptyDirs.AddDir("top", PackDosDate(2020, 1, 1, 0, 0, 0));
    for (const char* name : {"top/a", "top/b", "top/c", "top/d"})
      emptyDirs.AddDir(name, PackDosDate(2020, 1, 1, 0, 0, 0));
    ProgramWorld world(std::move(emptyDirs));
    std::vector<std::string> args{"top", "/S"};
    if (listing) args.push_back("/L");
    EXPECT_EQ(world.Run(args, "", [&](ProgramHost&) { world.console.readerLines = 1; }), kExitFailed);
    // Every subdirectory is empty: each has its "Error" line and its report.
    EXPECT_EQ(world.errorLines.size(), listing ? 1u : 4u);
  }
}

// Only the beginning of an overlong piped line is read: however much it looks
// like a time, it is reported and nothing is set.
TEST(RunProgram, ACutPipedLineIsNoTime) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    MemoryDisk disk = PhotosTree();
    RecordingConsole console("31.12.2007 13:00    \n");
    console.cut = cut;
    ProgramHost host{{"photos", "/P"}, GermanLike(), testing::ClockAt(2012, 6, 15), console, disk.Opener()};
    EXPECT_EQ(RunProgram(host), cut ? 2 : 0);
    EXPECT_EQ(console.output,
              cut ? std::string("Invalid timestamp: '31.12.2007 13:00    '.\r\n\r\n") + kUsage : "");
    EXPECT_EQ(disk.TimeOf("photos"), cut ? kPhotosBefore : PackDosDate(2007, 12, 31, 13, 0, 0));
  }
}

// A text with an offset is that instant in every locale, also where the
// locale's own year-first format would read the date and time and drop it.
TEST(TypedIsoTimes, OffsetsNameAnInstantAndPlainTimesAreLocal) {
  TFormatSettings swedishLike;
  swedishLike.DateSeparator = "-";
  swedishLike.ShortDateFormat = "yyyy-mm-dd";
  swedishLike.LongTimeFormat = BuildLongTimeFormat(true, false, false);
  struct Case {
    const char* text;
    TDosDate expected;  // 0: the invalid-timestamp report
  };
  const Case cases[] = {
      {"2008-11-12T13:44:56+01:00", PackDosDate(2008, 11, 12, 15, 44, 56)},
      {"2008-11-12 13:44:56+01:00", PackDosDate(2008, 11, 12, 15, 44, 56)},
      {"2008-11-12 13:44:57.999999999 -0230", PackDosDate(2008, 11, 12, 19, 14, 56)},
      {"2008-11-12T23:30Z", PackDosDate(2008, 11, 13, 2, 30, 0)},
      {"2008-11-12 13:44:57", PackDosDate(2008, 11, 12, 13, 44, 56)},
      {"2008-11-12T13:44", PackDosDate(2008, 11, 12, 13, 44, 0)},
      {"2008-02-30T10:00Z", 0},
      {"2008-11-12T13:44+01", 0},
  };
  for (const TFormatSettings& settings : {GermanLike(), swedishLike}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + " in " + settings.ShortDateFormat);
      MemoryDisk disk;
      disk.AddDir("d", PackDosDate(2020, 1, 1, 0, 0, 0));
      RecordingConsole console(std::string(c.text) + "\n");
      ProgramHost host{{"d", "/P"}, settings, testing::ClockAt(2012, 6, 15), console, disk.Opener()};
      // A zone three hours east of UTC all year.
      host.Moments.OfInstant = [](TInstant instant) { return MomentAt(instant, 3 * 3600, false); };
      EXPECT_EQ(RunProgram(host), c.expected == 0 ? kExitUnusable : kExitDone);
      EXPECT_EQ(disk.TimeOf("d"), c.expected == 0 ? PackDosDate(2020, 1, 1, 0, 0, 0) : c.expected);
      EXPECT_EQ(console.beeps, c.expected == 0 ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace velmaron
