#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "engine/preview_disk.h"
#include "engine/touch.h"
#include "front/printers.h"
#include "support/dates.h"
#include "support/format_settings.h"
#include "support/memory_disk.h"
#include "support/recorded_errors.h"
#include "support/recorded_run.h"
#include "support/recording_console.h"
#include "timetext/date_format.h"

namespace velmaron {
namespace {

using testing::Dos;
using testing::GermanLike;
using testing::MemoryDisk;
using testing::RecordedErrors;
using testing::RecordedRun;
using testing::RecordingConsole;

const TDosDate kCopied = Dos(2020, 1, 1);

// "sub2" comes before "sub" and shares its beginning, and its new time is
// the newest of "top"; "sub" takes its time from a grandchild; "locked"
// cannot be opened for setting; "empty" has no time to take; ".h" is hidden
// and holds the oldest file of all.
void MakeTree(MemoryDisk& disk) {
  const TDosDate kept = Dos(2008, 1, 1);
  disk.AddDir("top", kCopied);
  disk.AddDir("top/sub2", kCopied);
  disk.AddFile("top/sub2/late.jpg", Dos(2009, 9, 9, 9, 9, 8));
  disk.AddDir("top/sub", kCopied);
  disk.AddDir("top/sub/deep", kCopied);
  disk.AddFile("top/sub/deep/first.jpg", Dos(2001, 2, 3, 4, 5, 6));
  disk.AddFile("top/sub/b.jpg", Dos(2004, 1, 1));
  disk.AddDir("top/locked", kept);
  disk.AddFile("top/locked/x.jpg", Dos(2005, 1, 1));
  disk.FailOpen("top/locked");
  disk.AddDir("top/empty", kept);
  disk.AddDir("top/.h", Dos(1990, 1, 1), faHidden);
  disk.AddFile("top/.h/old.jpg", Dos(1990, 1, 1));
  disk.AddFile("top/a.jpg", Dos(2003, 1, 1, 12, 0, 0));
}

const std::optional<TMoment> kFromEntries = std::nullopt;

std::string Preview(MemoryDisk& disk, bool newest, const std::optional<TMoment>& stamp,
                    std::vector<std::string>* errorLines = nullptr) {
  RecordingConsole console;
  RecordedErrors errors;
  ListPrinter printer(console, errors.diagnostics, GermanLike());
  PreviewDisk preview(disk);
  TouchDirectory(preview, printer, "top", true, newest, stamp);
  if (errorLines != nullptr) *errorLines = errors.lines;
  return console.output;
}

// path -> date of every "time  was old  path" line, with "=" lines and errors apart.
struct Listing {
  std::vector<std::string> order;
  std::map<std::string, std::string> times;
  std::vector<std::string> unchanged, errors;
};

Listing Parse(const std::string& output) {
  Listing listing;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.back(), '\r');
    line.pop_back();
    const auto gap = line.find("  ");
    std::string head = line.substr(0, gap), path = line.substr(gap + 2);
    // A changed directory's line names the time it has before its path.
    if (path.rfind("was ", 0) == 0) path.erase(0, path.find("  ") + 2);
    if (head.rfind("Error ", 0) == 0) {
      listing.errors.push_back(head + " " + path);
    } else if (path[0] == '=') {
      listing.unchanged.push_back(path.erase(0, 1));
    }
    listing.order.push_back(path);
    listing.times[path] = head;
  }
  return listing;
}

TEST(PreviewDisk, ListsInTheRunsOrderWithTheTimesEachDirectoryWouldGet) {
  MemoryDisk disk;
  MakeTree(disk);
  std::vector<std::string> errorLines;
  EXPECT_EQ(Preview(disk, false, kFromEntries, &errorLines),
            "09.09.2009 09:09:08  was 01.01.2020 00:00:00  top/sub2\r\n"
            "03.02.2001 04:05:06  was 01.01.2020 00:00:00  top/sub/deep\r\n"
            "03.02.2001 04:05:06  was 01.01.2020 00:00:00  top/sub\r\n"
            "Error 87  top/empty\r\n"
            "03.02.2001 04:05:06  was 01.01.2020 00:00:00  top\r\n");
  // Standard error tells what the run would fail on, as the run itself would.
  EXPECT_EQ(errorLines, (std::vector<std::string>{
                            "velmaron: top/locked: Access is denied",
                            "velmaron: top/empty: no visible entry to take a time from; time kept"}));
  EXPECT_EQ(disk.SetLog(), std::vector<std::string>{});
  EXPECT_EQ(disk.TimeOf("top"), kCopied);
  EXPECT_EQ(disk.TimeOf("top/sub"), kCopied);
  EXPECT_EQ(disk.OpenSearches(), 0);
  EXPECT_EQ(disk.OpenHandles(), 0);
}

// The run on an identical tree sets exactly what the preview listed; a
// second preview then finds every time in place.
TEST(PreviewDisk, TheRunSetsWhatThePreviewListed) {
  struct Case {
    const char* name;
    bool newest;
    std::optional<TMoment> stamp;
  };
  const TMoment given = MemoryDisk::UtcMoment(Dos(2007, 12, 31, 13, 0, 2));
  for (const Case c : {Case{"oldest", false, kFromEntries}, Case{"newest", true, kFromEntries},
                       Case{"given", false, given}}) {
    SCOPED_TRACE(c.name);
    MemoryDisk previewed, run;
    MakeTree(previewed);
    MakeTree(run);
    const Listing before = Parse(Preview(previewed, c.newest, c.stamp));
    RecordedRun walk;
    walk.Touch(run, "top", true, c.newest, c.stamp);

    std::vector<std::string> setOrder;
    for (const std::string& entry : run.SetLog()) {
      const std::string path = entry.substr(0, entry.find('='));
      setOrder.push_back(path);
      EXPECT_EQ(before.times.at(path),
                FormatPicture("dd.mm.yyyy hh:nn:ss", DosDateToStamp(run.TimeOf(path)), {}))
          << path;
    }
    // Only a given time gives the empty directory a time to take.
    const bool derived = !c.stamp;
    std::vector<std::string> listedSet = before.order;
    if (derived) std::erase(listedSet, "top/empty");
    EXPECT_EQ(listedSet, setOrder);
    EXPECT_EQ(before.errors,
              derived ? std::vector<std::string>{"Error 87 top/empty"} : std::vector<std::string>{});
    EXPECT_EQ(walk.console.output, derived ? "Error 87\r\n" : "");
    EXPECT_EQ(previewed.SetLog(), std::vector<std::string>{});

    const Listing after = Parse(Preview(run, c.newest, c.stamp));
    EXPECT_EQ(after.times, before.times);
    EXPECT_EQ(after.unchanged, listedSet);
  }
}

// What the run lists of itself: the real walk, reported by the listing's printer.
std::string ListedRun(MemoryDisk& disk, bool newest, const std::optional<TMoment>& stamp,
                      std::vector<std::string>& errorLines) {
  RecordingConsole console;
  RecordedErrors errors;
  ListPrinter printer(console, errors.diagnostics, GermanLike());
  TouchDirectory(disk, printer, "top", true, newest, stamp);
  errorLines = errors.lines;
  return console.output;
}

// Directories whose setting the disk can tell will be refused: the preview
// lists their errors, standard error and all, as the run meets them, and the
// parents' times follow the times the refused ones keep.
TEST(PreviewDisk, ARefusalKnownBeforehandIsListedAsTheRunMeetsIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::uint32_t>> refused;
    bool newest = false;
    std::optional<TMoment> stamp = kFromEntries;
    const char* parent;  // the line of "top" in the listing, parents following
  };
  const TMoment given = MemoryDisk::UtcMoment(Dos(2007, 12, 31, 13, 0, 2));
  const Case cases[] = {
      {.name = "the oldest entry of top comes from a grandchild that keeps its time",
       .refused = {{"top/sub/deep", 1}},
       .parent = "01.01.2003 12:00:00  was 01.01.2020 00:00:00  top\r\n"},
      {.name = "the newest entry of top is a child that keeps its time",
       .refused = {{"top/sub2", 30}},
       .newest = true,
       .parent = "01.01.2020 00:00:00  =top\r\n"},
      {.name = "a given time, refused at the top alone",
       .refused = {{"top", kTimeNotKept}},
       .stamp = given,
       .parent = "Error 536870915  top\r\n"},
      {.name = "refused below and above",
       .refused = {{"top/sub", 1}, {"top", 1}},
       .parent = "Error 1  top\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDisk previewed, done;
    for (MemoryDisk* disk : {&previewed, &done}) {
      MakeTree(*disk);
      for (const auto& [path, error] : c.refused) disk->RefuseSet(path, error);
    }
    std::vector<std::string> previewErrors, runErrors;
    const std::string listing = Preview(previewed, c.newest, c.stamp, &previewErrors);
    EXPECT_EQ(listing, ListedRun(done, c.newest, c.stamp, runErrors));
    EXPECT_EQ(previewErrors, runErrors);
    for (const auto& [path, error] : c.refused) {
      EXPECT_NE(listing.find("Error " + std::to_string(error) + "  " + path + "\r\n"), std::string::npos)
          << path;
    }
    EXPECT_TRUE(listing.ends_with(c.parent)) << listing;
    EXPECT_EQ(previewed.SetLog(), std::vector<std::string>{});
  }
}

// 2007-10-28 in Berlin: 02:30 came twice, at 00:30 UTC in summer time and at
// 01:30 UTC in winter time. The listing shows each with its offset, and "="
// only where the directory already holds the very instant the run would set.
TEST(PreviewDisk, TheRepeatedHourIsListedWithItsOffsetAndComparedByInstant) {
  const std::int64_t changeover = *ReadingSeconds(Dos(2007, 10, 28, 1));  // 01:00 UTC
  const auto berlin = [&](std::int64_t at) {
    return MomentAt(TInstant{at, 0}, at < changeover ? 7200 : 3600, true);
  };
  const TMoment summer = berlin(changeover - 30 * 60), winter = berlin(changeover + 30 * 60);
  MemoryDisk disk;
  disk.AddDir("top", Dos(2020, 1, 1));
  disk.AddDir("top/a", Dos(2020, 1, 1));
  disk.AddFile("top/a/f", summer);
  disk.AddDir("top/b", Dos(2020, 1, 1));
  disk.AddFile("top/b/f", winter);
  EXPECT_EQ(Preview(disk, true, kFromEntries),
            "28.10.2007 02:30:00 +0200  was 01.01.2020 00:00:00  top/a\r\n"
            "28.10.2007 02:30:00 +0100  was 01.01.2020 00:00:00  top/b\r\n"
            "28.10.2007 02:30:00 +0100  was 01.01.2020 00:00:00  top\r\n");

  RecordedRun().Touch(disk, "top", true, true, kFromEntries);
  EXPECT_EQ(disk.MomentOf("top").Exact, winter.Exact);
  EXPECT_EQ(Preview(disk, true, kFromEntries),
            "28.10.2007 02:30:00 +0200  =top/a\r\n"
            "28.10.2007 02:30:00 +0100  =top/b\r\n"
            "28.10.2007 02:30:00 +0100  =top\r\n");

  // "top" holds the winter instant: the summer one with the same reading moves it.
  for (const TMoment& given : {summer, winter}) {
    RecordingConsole c;
    RecordedErrors e;
    ListPrinter list(c, e.diagnostics, GermanLike());
    PreviewDisk preview(disk);
    TouchDirectory(preview, list, "top", false, false, given);
    EXPECT_EQ(c.output, given.Exact == winter.Exact
                            ? "28.10.2007 02:30:00 +0100  =top\r\n"
                            : "28.10.2007 02:30:00 +0200  was 28.10.2007 02:30:00 +0100  top\r\n");
  }
}

}  // namespace
}  // namespace velmaron
