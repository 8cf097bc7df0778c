// The command line as a POSIX and as a Windows user gives it: what is refused,
// what is passed over and said so, the help, the records of /L and the names
// left out, each on a small tree in memory.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "front/run_program.h"
#include "support/dates.h"
#include "support/format_settings.h"
#include "support/memory_disk.h"
#include "support/recording_console.h"

namespace velmaron {
namespace {

using testing::MemoryDisk;
using testing::RecordingConsole;

const TDosDate kBefore = PackDosDate(2020, 1, 1, 0, 0, 0);
const TDosDate kOld = PackDosDate(2003, 1, 1, 0, 0, 0);
const TDosDate kNew = PackDosDate(2005, 1, 1, 0, 0, 0);
const TDosDate kLitter = PackDosDate(2012, 6, 1, 0, 0, 0);
const TDosDate kGiven = PackDosDate(2019, 11, 28, 0, 0, 0);

// "photos" holds two pictures, a thumbnail cache written later than either,
// and a NAS's index folder holding a newer file still; "2019-11-28" is a
// folder named by its date beside it.
MemoryDisk LitteredTree() {
  MemoryDisk disk;
  disk.AddDir("photos", kBefore);
  disk.AddFile("photos/a.jpg", kOld);
  disk.AddFile("photos/b.jpg", kNew);
  disk.AddFile("photos/Thumbs.db", kLitter);
  disk.AddDir("photos/@eaDir", kBefore);
  disk.AddFile("photos/@eaDir/a.jpg.idx", kLitter);
  disk.AddDir("2019-11-28", kBefore);
  return disk;
}

struct World {
  MemoryDisk disk = LitteredTree();
  RecordingConsole console;
  std::vector<std::string> errorLines;

  int Run(std::vector<std::string> args, bool posix = true) {
    console = RecordingConsole();
    ProgramHost host{std::move(args), testing::GermanLike(), testing::ClockAt(2012, 6, 15), console,
                     disk.Opener()};
    host.LongOptions = posix;
    host.IsPathArgument = [](const std::string& arg) { return arg.find('/', 1) != std::string::npos; };
    // The platform's own answer on POSIX; Windows never asks.
    host.NamesDirectory = [posix](const std::string& word) { return posix && word == "2019-11-28"; };
    host.NamesIgnoreCase = !posix;
    host.ErrorLine = [this](std::string_view line) { errorLines.emplace_back(line); };
    return RunProgram(host);
  }
};

std::string Label(const std::vector<std::string>& args, bool posix) {
  std::string label = posix ? "posix:" : "windows:";
  for (const auto& a : args) label += " " + a;
  return label;
}

// Nothing given is silently dropped: what POSIX refuses sets nothing, and
// what Windows passes over (as the program always did) is named.
TEST(CommandLine, WordsThatWouldBeDroppedAreRefusedOrNamed) {
  struct Case {
    std::vector<std::string> Args;
    bool Posix = true;
    int ExitCode = 0;
    TDosDate Photos = kBefore;
    std::vector<std::string> ErrorLines = {};
  };
  const Case cases[] = {
      {.Args = {"photos", "/S", "/LIST"}, .ExitCode = 2, .ErrorLines = {"velmaron: /LIST: unknown option"}},
      {.Args = {"/DRY", "photos"}, .ExitCode = 2, .ErrorLines = {"velmaron: /DRY: unknown option"}},
      {.Args = {"/abs/photos", "/abs/B", "/S"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: /abs/B: a second directory or an unknown option"}},
      // Only the first is named: the command line is refused either way.
      {.Args = {"photos", "/K", "/DRY"}, .ExitCode = 2, .ErrorLines = {"velmaron: /K: unknown option"}},
      {.Args = {"photos", "/S", "/LIST"},
       .Posix = false,
       .Photos = kOld,
       .ErrorLines = {"velmaron: /LIST: unknown option, ignored"}},
      {.Args = {"photos", "/K", "/S", "/DRY"},
       .Posix = false,
       .Photos = kOld,
       .ErrorLines = {"velmaron: /K: unknown option, ignored", "velmaron: /DRY: unknown option, ignored"}},
      // A time that names a directory as well is most likely a second one.
      {.Args = {"photos", "2019-11-28", "/S"},
       .ExitCode = 2,
       .ErrorLines =
           {"velmaron: '2019-11-28' is both a time and a directory; one directory is set at a time, "
            "and to mean the time, write it with hours or pipe it with /P"}},
      {.Args = {"photos", "2019-11-28", "00:00"}, .Photos = kGiven},
      {.Args = {"photos", "2019-11-28"}, .Posix = false, .Photos = kGiven},
      // The records of /L shape a listing; without one they would be dropped.
      {.Args = {"photos", "--format=iso"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --format: shapes the listing of /L, which is not asked for"}},
      {.Args = {"photos", "-0"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --null: shapes the listing of /L, which is not asked for"}},
      {.Args = {"photos", "/L", "--format", "csv"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --format: 'csv' is no format: iso or epoch"}},
      {.Args = {"photos", "/L", "--format"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --format: a format is missing: iso or epoch"}},
      {.Args = {"photos", "--exclude"},
       .ExitCode = 2,
       .ErrorLines = {"velmaron: --exclude: a pattern is missing"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.Args, c.Posix));
    World world;
    EXPECT_EQ(world.Run(c.Args, c.Posix), c.ExitCode);
    EXPECT_EQ(world.disk.TimeOf("photos"), c.Photos);
    EXPECT_EQ(world.disk.TimeOf("2019-11-28"), kBefore);
    EXPECT_EQ(world.errorLines, c.ErrorLines);
    if (c.ExitCode == 2) {
      EXPECT_EQ(world.console.output, "");
    }
  }
}

// Litter written after the pictures decides nothing once it is left out: it
// gives no time, and a folder of it is neither entered nor set. Nothing is
// left out unless asked for.
TEST(CommandLine, ExcludedNamesCountAsHidden) {
  struct Case {
    std::vector<std::string> Args;
    bool Posix = true;
    TDosDate Photos;
    TDosDate Index;  // photos/@eaDir afterwards
  };
  const std::vector<std::string> run = {"photos", "/S", "/N"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  const Case cases[] = {
      {.Args = run, .Photos = kLitter, .Index = kLitter},
      {.Args = with({"--exclude", "Thumbs.db"}), .Photos = kLitter, .Index = kLitter},
      {.Args = with({"--exclude", "Thumbs.db", "--exclude=@eaDir"}), .Photos = kNew, .Index = kBefore},
      {.Args = with({"--exclude", "[T@]*"}), .Photos = kNew, .Index = kBefore},
      {.Args = with({"--exclude", "thumbs.db", "--exclude", "@EADIR"}), .Photos = kLitter, .Index = kLitter},
      {.Args = with({"--exclude", "thumbs.db", "--exclude", "@EADIR"}),
       .Posix = false,
       .Photos = kNew,
       .Index = kBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.Args, c.Posix));
    World world;
    EXPECT_EQ(world.Run(c.Args, c.Posix), 0);
    EXPECT_EQ(world.disk.TimeOf("photos"), c.Photos);
    EXPECT_EQ(world.disk.TimeOf("photos/@eaDir"), c.Index);
  }
}

// The records of /L: the time, the mark, the time replaced and the path, each record a line or
// NUL-ended with the path as it is.
TEST(CommandLine, ListedRecordsHaveFixedFields) {
  struct Case {
    std::vector<std::string> Args;
    std::string Output;
  };
  const std::string newTime = "2005-01-01T00:00:00+00:00";
  const std::string oldTime = "2020-01-01T00:00:00+00:00";
  const Case cases[] = {
      {.Args = {"photos", "/L", "/N", "--format=iso", "--exclude", "Thumbs.db", "--exclude", "@eaDir"},
       .Output = newTime + " + " + oldTime + " photos\r\n"},
      {.Args = {"photos", "/L", "/N", "--format", "EPOCH", "--exclude", "[T@]*"},
       .Output = "1104537600 + 1577836800 photos\r\n"},
      {.Args = {"photos", "/L", "-0", "/N", "/S", "--exclude", "Thumbs.db"},
       .Output = "2012-06-01T00:00:00+00:00 + " + oldTime + " photos/@eaDir" + std::string(1, '\0') +
                 "2012-06-01T00:00:00+00:00 + " + oldTime + " photos" + std::string(1, '\0')},
      {.Args = {"photos", "/L", "--null", "--format=epoch", "2020-01-01"},
       .Output = "1577836800 = 1577836800 photos" + std::string(1, '\0')},
      {.Args = {"photos", "/L", "--format=iso", "1970-01-01"}, .Output = "- E87 - photos\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.Args, true));
    World world;
    world.Run(c.Args);
    EXPECT_EQ(world.console.output, c.Output);
    EXPECT_EQ(world.disk.TimeOf("photos"), kBefore);
  }
}

// --help lists every option on a line of its own, within 80 columns;
// --version is one line, then the licence. The usage screen stays for "/?".
TEST(CommandLine, PosixHelpAndVersion) {
  World world;
  EXPECT_EQ(world.Run({"--help"}), 0);
  const std::string help = world.console.output;
  for (const char* option : {"/S", "/T", "/C", "/N", "/P", "/L", "--format=", "-0, --null",
                             "--exclude=", "--jobs=", "--one-file-system", "--no-preserve-root", "--quiet",
                             "--  ", "-h, --help", "--version", "/?", "DD.MM.YYYY HH:NN:SS"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (std::size_t at = 0, end; (end = help.find("\r\n", at)) != std::string::npos; at = end + 2) {
    EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
  }
  EXPECT_EQ(world.Run({"photos", "-h"}), 0);
  EXPECT_EQ(world.console.output, help);

  EXPECT_EQ(world.Run({"photos", "--version", "/S"}), 0);
  EXPECT_EQ(world.console.output.substr(0, world.console.output.find("\r\n")),
            "velmaron " VELMARON_TEST_VERSION);
  EXPECT_NE(world.console.output.find("MIT"), std::string::npos);

  // Where the screen is the help (Windows), --help and --version show it.
  EXPECT_EQ(world.Run({"--version"}, false), 0);
  EXPECT_EQ(world.console.output.rfind("VELMARON   Timestamp Touch Utility", 0), 0u);
  EXPECT_EQ(world.disk.TimeOf("photos"), kBefore);
}

}  // namespace
}  // namespace velmaron
