#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "front/run_program.h"
#include "support/memory_disk.h"
#include "support/recording_console.h"

namespace velmaron {
namespace {

using testing::MemoryDisk;
using testing::RecordingConsole;

TFormatSettings GermanLike() {
  TFormatSettings s;
  s.DateSeparator = ".";
  s.TimeSeparator = ":";
  s.ShortDateFormat = "dd.mm.yyyy";
  s.LongTimeFormat = BuildLongTimeFormat(true, false, false);
  return s;
}

// The usage screen's fixed lines, as the end-to-end tests read them too, with
// the line ends the console writes.
std::string UsageHead() {
  std::ifstream file(VELMARON_USAGE_HEAD_FILE, std::ios::binary);
  std::string text, line;
  while (std::getline(file, line)) text += line + "\r\n";
  return text;
}

const std::string kUsage = UsageHead() +
    "Your system timestamp format is: 'DD.MM.YYYY HH:NN:SS'.\r\n"
    "(DD = day, MM = month, YYYY = year, HH = hours, NN = minutes, SS = seconds)\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n"
    "\r\n";

TEST(UsageScreen, IsTwentyFourLinesWithTheHintOfTheSettings) {
  RecordingConsole console;
  ShowUsage(console, GermanLike());
  EXPECT_EQ(console.output, kUsage);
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

// A small tree: "photos" holds one file from 2003 and one from 2005, and a
// subdirectory holding a file from 2001.
class RunProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = MemoryDisk();
    disk.AddDir("photos", PackDosDate(2020, 1, 1, 0, 0, 0));
    disk.AddFile("photos/a.jpg", PackDosDate(2003, 1, 1, 0, 0, 0));
    disk.AddFile("photos/b.jpg", PackDosDate(2005, 1, 1, 0, 0, 0));
    disk.AddDir("photos/sub", PackDosDate(2004, 1, 1, 0, 0, 0));
    disk.AddFile("photos/sub/c.jpg", PackDosDate(2001, 1, 1, 0, 0, 0));
  }
  // adjust: what a case changes in the host (and the console) before the run.
  int Run(std::vector<std::string> args, std::string input = {},
          const std::function<void(ProgramHost&)>& adjust = {}) {
    console = RecordingConsole(std::move(input));
    ProgramHost host{std::move(args), GermanLike(), [] { return EncodeDate(2012, 6, 15) + EncodeTime(9, 30, 7, 600); },
                     console, disk};
    host.IsPathArgument = [](const std::string& arg) { return arg == "/abs/photos"; };
    host.Clock = [] { return MomentAt(TInstant{*ReadingSeconds(PackDosDate(2012, 6, 15, 9, 30, 6)) + 1, 600'000'000}, 0, false); };
    errorLines.clear();
    host.ErrorLine = [this](std::string_view line) { errorLines.emplace_back(line); };
    if (adjust) adjust(host);
    return RunProgram(host);
  }
  MemoryDisk disk;
  RecordingConsole console;
  std::vector<std::string> errorLines;
};

TEST_F(RunProgramTest, ArgumentScan) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string output;        // "usage" for the usage screen alone
    TDosDate photos, sub;      // expected times afterwards
    int linesRead;
    std::vector<std::string> errorLines = {};
  };
  const TDosDate untouched = PackDosDate(2020, 1, 1, 0, 0, 0);
  const TDosDate subBefore = PackDosDate(2004, 1, 1, 0, 0, 0);
  const TDosDate oldest = PackDosDate(2003, 1, 1, 0, 0, 0);
  const TDosDate newest = PackDosDate(2005, 1, 1, 0, 0, 0);
  const TDosDate given = PackDosDate(2007, 12, 31, 13, 0, 0);
  const TDosDate now = PackDosDate(2012, 6, 15, 9, 30, 6);
  const std::string invalid = "Invalid timestamp: '";
  const Case cases[] = {
      {{"/S"}, "", 2, "usage", untouched, subBefore, 0},
      {{}, "", 2, "usage", untouched, subBefore, 0},
      {{"photos", "/?"}, "", 0, "usage", untouched, subBefore, 0},
      {{"photos", "/s", "--version"}, "", 0, "usage", untouched, subBefore, 0},
      {{"-?", "photos"}, "", 0, "usage", untouched, subBefore, 0},
      {{"/h"}, "", 0, "usage", untouched, subBefore, 0},
      {{"photos"}, "", 0, "", oldest, subBefore, 0},
      {{"/s", "photos"}, "", 0, "", PackDosDate(2001, 1, 1, 0, 0, 0), PackDosDate(2001, 1, 1, 0, 0, 0), 0},
      {{"photos", "/N"}, "", 0, "", newest, subBefore, 0},
      {{"photos", "/X"}, "", 0, "", oldest, subBefore, 0},
      {{"photos", "31.12.2007", "13:00"}, "", 0, "", given, subBefore, 0},
      {{"photos", "/S", "31.12.2007 13:00"}, "", 0, "", given, given, 0},
      {{"photos", "/T"}, "", 0, "", now, subBefore, 0},
      {{"photos", "/c"}, "", 0, "", now, subBefore, 0},
      {{"photos", "nonsense", "/T"}, "", 0, "", now, subBefore, 0},
      {{"photos", "/P"}, "31.12.2007 13:00\r\nignored\n", 0, "", given, subBefore, 1},
      {{"photos", "/P", "01.01.2001"}, "31.12.2007 13:00\n", 0, "", given, subBefore, 1},
      {{"photos", "/P"}, "\n", 0, "", oldest, subBefore, 1},
      {{"photos", "/P", "/T"}, "31.12.2007 13:00\n", 0, "", now, subBefore, 0},
      {{"photos", "31.12.9999"}, "", 0, "", oldest, subBefore, 0},
      // A timestamp that cannot be read makes the command line unusable.
      {{"photos", "nonsense"}, "", 2, invalid + "nonsense'.\r\n\r\n", untouched, subBefore, 0},
      {{"photos", "dir2"}, "", 2, invalid + "dir2'.\r\n\r\n", untouched, subBefore, 0},
      {{"photos", "-s"}, "", 2, invalid + "-s'.\r\n\r\n", untouched, subBefore, 0},
      {{"photos", "/P"}, "12.11.2008\t13:44\n", 2, invalid + "12.11.2008\t13:44'.\r\n\r\n", untouched, subBefore, 1},
      {{"--help"}, "", 0, "usage", untouched, subBefore, 0},
      {{"photos", "-h"}, "", 0, "usage", untouched, subBefore, 0},
      {{"/abs/photos"}, "", 1, "", untouched, subBefore, 0, {"velmaron: /abs/photos: The system cannot find the path specified"}},
      {{"/abs/other"}, "", 2, "usage", untouched, subBefore, 0},
      // Once the directory is named, a "/" word is never part of the time,
      // even where it names a path.
      {{"photos", "31.12.2007", "/abs/photos", "13:00"}, "", 0, "", given, subBefore, 0},
      {{"missing", "/S"}, "", 1, "", untouched, subBefore, 0, {"velmaron: missing: The system cannot find the path specified"}},
      {{"photos", "/l", "/S"}, "", 0, "01.01.2001 00:00:00  photos/sub\r\n01.01.2001 00:00:00  photos\r\n",
       untouched, subBefore, 0},
      // A listing fails as the run it shows would.
      {{"photos", "/l", "01.01.1970"}, "", 1, "Error 87  photos\r\n", untouched, subBefore, 0,
       {"velmaron: photos: the given time lies outside 1980 to 2107; time kept"}},
      {{"/L", "photos", "2007-12-31T13:00:01"}, "", 0, "31.12.2007 13:00:00  photos\r\n", untouched, subBefore, 0},
      {{"photos", "2007-12-31 13:00"}, "", 0, "", given, subBefore, 0},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    SetUp();
    const int code = Run(c.args, c.input);
    EXPECT_EQ(code, c.exitCode);
    const bool invalidReport = c.output.rfind(invalid, 0) == 0;
    const std::string expected = c.output == "usage" ? kUsage : invalidReport ? c.output + kUsage : c.output;
    EXPECT_EQ(console.output, expected);
    EXPECT_EQ(console.beeps, invalidReport ? 1 : 0);
    EXPECT_EQ(disk.TimeOf("photos"), c.photos);
    EXPECT_EQ(disk.TimeOf("photos/sub"), c.sub);
    EXPECT_EQ(console.linesRead, c.linesRead);
    EXPECT_EQ(errorLines, c.errorLines);
  }
}

// The root is refused for /S before anything is read, the piped line
// included; its own time alone, or --no-preserve-root, is allowed. The long
// options are options only where the platform takes them.
TEST_F(RunProgramTest, TheRootAndTheLongOptions) {
  struct Case {
    std::vector<std::string> args;
    bool longOptions;
    int exitCode;
    bool set;  // photos got the given time
    int linesRead;
    std::vector<std::string> errorLines;
  };
  const std::string refused =
      "velmaron: photos: refusing to walk the root of the file system with /S (--no-preserve-root overrides this)";
  const Case cases[] = {
      {{"photos", "/S", "31.12.2007"}, true, 2, false, 0, {refused}},
      {{"photos", "/S", "/P"}, true, 2, false, 0, {refused}},
      {{"photos", "/S", "/L", "31.12.2007"}, true, 2, false, 0, {refused}},
      {{"photos", "31.12.2007"}, true, 0, true, 0, {}},
      {{"photos", "/S", "--no-preserve-root", "31.12.2007"}, true, 0, true, 0, {}},
      {{"photos", "/S", "--No-Preserve-Root", "/P"}, true, 0, true, 1, {}},
      {{"photos", "--quiet", "--one-file-system", "31.12.2007"}, true, 0, true, 0, {}},
      // Where they are no options they are plain words: here, the timestamp.
      {{"photos", "--quiet"}, false, 2, false, 0, {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    SCOPED_TRACE(label);
    SetUp();
    EXPECT_EQ(Run(c.args, "31.12.2007\n",
                  [&](ProgramHost& host) {
                    host.LongOptions = c.longOptions;
                    host.IsFileSystemRoot = [](const std::string& dir) { return dir == "photos"; };
                  }),
              c.exitCode);
    EXPECT_EQ(disk.TimeOf("photos"), c.set ? PackDosDate(2007, 12, 31, 0, 0, 0) : PackDosDate(2020, 1, 1, 0, 0, 0));
    EXPECT_EQ(console.linesRead, c.linesRead);
    EXPECT_EQ(errorLines, c.errorLines);
    if (c.exitCode == 2 && !c.errorLines.empty()) {
      EXPECT_EQ(console.output, "");
    }
  }
}

// Standard input that cannot be read is no empty line: nothing is set.
TEST_F(RunProgramTest, AnUnreadablePipedInputIsAnError) {
  for (const bool recurse : {false, true}) {
    SetUp();
    std::vector<std::string> args{"photos", "/P"};
    if (recurse) args.push_back("/S");
    EXPECT_EQ(Run(args, "", [this](ProgramHost&) { console.inputError = 9; }), kExitUnusable);
    EXPECT_EQ(console.output, "");
    EXPECT_TRUE(disk.SetLog().empty());
    EXPECT_EQ(errorLines, std::vector<std::string>{"velmaron: standard input: error 9"});
  }
}

// A listing whose reader has gone ends there; the run does not.
TEST_F(RunProgramTest, AListingEndsWhenItsReaderGoes) {
  for (const bool listing : {true, false}) {
    SCOPED_TRACE(listing);
    disk = MemoryDisk();
    disk.AddDir("top", PackDosDate(2020, 1, 1, 0, 0, 0));
    for (const char* name : {"top/a", "top/b", "top/c", "top/d"}) disk.AddDir(name, PackDosDate(2020, 1, 1, 0, 0, 0));
    std::vector<std::string> args{"top", "/S"};
    if (listing) args.push_back("/L");
    EXPECT_EQ(Run(args, "", [this](ProgramHost&) { console.readerLines = 1; }), kExitFailed);
    // Every subdirectory is empty: each has its "Error" line and its report.
    EXPECT_EQ(errorLines.size(), listing ? 1u : 4u);
  }
}

// Only the beginning of an overlong piped line is read: however much it looks
// like a time, it is reported and nothing is set.
TEST_F(RunProgramTest, ACutPipedLineIsNoTime) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    SetUp();
    console = RecordingConsole("31.12.2007 13:00    \n");
    console.cut = cut;
    ProgramHost host{{"photos", "/P"}, GermanLike(), [] { return EncodeDate(2012, 6, 15); }, console, disk};
    EXPECT_EQ(RunProgram(host), cut ? 2 : 0);
    EXPECT_EQ(console.output, cut ? std::string("Invalid timestamp: '31.12.2007 13:00    '.\r\n\r\n") + kUsage : "");
    EXPECT_EQ(disk.TimeOf("photos"), cut ? PackDosDate(2020, 1, 1, 0, 0, 0) : PackDosDate(2007, 12, 31, 13, 0, 0));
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
      ProgramHost host{{"d", "/P"}, settings, [] { return EncodeDate(2012, 6, 15); }, console, disk};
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
