// The whole program on real directories in zones with summer time: the clock
// and the entry times in the hour that repeats must come out as the very
// instant, whatever the directory or the run saw before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "front/run_program.h"
#include "platform/disk_interface.h"
#include "platform/local_moment.h"
#include "support/dates.h"
#include "support/recording_console.h"
#include "support/scratch_folder.h"
#include "support/zone_guard.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using testing::RecordingConsole;
using testing::ScratchFolder;
using testing::TimeTOf;
using testing::ZoneGuard;

// 2007-10-28 in Berlin: 02:00 to 03:00 came twice, 00:00 to 01:00 UTC in
// summer time, 01:00 to 02:00 UTC in winter time.
const sys_seconds kRepeatDay = sys_days{2007y / October / 28};

class DaylightSavingRun : public ::testing::Test {
 protected:
  // layout: relative path -> instant; a path ending in "/" is a directory.
  void Make(const std::map<std::string, sys_seconds>& layout) {
    fs::remove_all(root);
    fs::create_directories(root);
    for (const auto& [rel, instant] : layout) {
      const fs::path p = root / rel;
      if (rel.back() == '/') {
        fs::create_directories(p);
      } else {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << rel;
      }
    }
    // Deepest first, so that creating a file does not move its folder's time.
    for (auto it = layout.rbegin(); it != layout.rend(); ++it) SetTime(root / it->first, TimeTOf(it->second));
  }
  static void SetTime(const fs::path& p, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
  }
  std::time_t Time(const std::string& rel) const {
    struct stat st;
    EXPECT_EQ(stat((root / rel).c_str(), &st), 0) << rel;
    return st.st_mtim.tv_sec;
  }
  void Run(std::vector<std::string> args, std::function<TMoment()> clock = CurrentMoment) {
    RecordingConsole console;
    ProgramHost host{std::move(args), TFormatSettings{}, std::move(clock), console, OpenNamedTree};
    host.IsPathArgument = [](const std::string& arg) { return fs::exists(arg); };
    EXPECT_EQ(RunProgram(host), 0);
    EXPECT_EQ(console.output, "");
  }

  ScratchFolder scratch{"velmaron-dst"};
  const fs::path root = scratch.Path();
};

TEST_F(DaylightSavingRun, CurrentTimeIsTheClocksInstantInEveryHour) {
  struct Case {
    const char* Name;
    const char* Zone;
    sys_seconds Now;
  };
  const sys_seconds berlin = sys_days{2026y / October / 25} + 30min + 7s;
  const sys_seconds sydney = sys_days{2026y / April / 4} + 15h + 30min + 7s;
  const Case cases[] = {
      {"Berlin, repeated hour in summer time", "Europe/Berlin", berlin},
      {"Berlin, repeated hour in winter time", "Europe/Berlin", berlin + 1h},
      {"Berlin, summer time again after the winter reading", "Europe/Berlin", berlin},
      {"Berlin, first second after the gap", "Europe/Berlin", sys_days{2026y / March / 29} + 1h},
      {"Sydney, repeated hour in summer time", "Australia/Sydney", sydney},
      {"Sydney, repeated hour in winter time", "Australia/Sydney", sydney + 1h},
  };
  Make({{"d/", sys_days{2001y / January / 1}}});
  for (const Case& c : cases) {
    ZoneGuard zone(c.Zone);
    // The clock behind the program's own seam, read exactly as the platform reads it.
    Run({(root / "d").string(), "/T"}, [&] {
      return MomentOfInstant(TInstant{TimeTOf(c.Now), 900'000'000});
    });
    EXPECT_EQ(Time("d"), TimeTOf(c.Now) - TimeTOf(c.Now) % 2) << c.Name;
  }
}

// A typed local time in the repeated hour is the earlier instant, whatever
// the clock reads and whatever the process converted before it.
TEST_F(DaylightSavingRun, ATypedTimeInTheRepeatedHourIsTheEarlierInstantWhateverCameBefore) {
  const sys_seconds summer = sys_days{2026y / October / 25} + 30min;  // 02:30 CEST
  Make({{"d/", sys_days{2001y / January / 1}}, {"e/", sys_days{2001y / January / 1}}});
  ZoneGuard zone("Europe/Berlin");
  for (const sys_seconds clock : {summer, summer + 1h, summer + 1h + 2s, summer}) {
    const auto atClock = [&] { return MomentOfInstant(TInstant{TimeTOf(clock), 0}); };
    Run({(root / "e").string(), "/T"}, atClock);
    Run({(root / "d").string(), "2026-10-25", "02:30:00"}, atClock);
    EXPECT_EQ(Time("d"), TimeTOf(summer)) << "clock at " << TimeTOf(clock);
    EXPECT_EQ(Time("e"), TimeTOf(clock)) << "clock at " << TimeTOf(clock);
  }
}

TEST_F(DaylightSavingRun, ADirectoryGetsTheInstantOfOneOfItsEntries) {
  struct Case {
    const char* Name;
    std::map<std::string, sys_seconds> Layout;
    std::vector<std::string> Options;
    std::map<std::string, sys_seconds> Expected;
  };
  const sys_seconds summer = kRepeatDay + 30min;  // 02:30 CEST
  const sys_seconds winter = summer + 1h;         // 02:30 CET
  const sys_seconds july = sys_days{2007y / July / 15} + 10h;
  const sys_seconds dayBefore = kRepeatDay - 12h;
  const sys_seconds dayAfter = kRepeatDay + 12h;
  const sys_seconds old = sys_days{2001y / January / 1};
  const Case cases[] = {
      {"summer-time entry alone", {{"d/", old}, {"d/f", summer}}, {}, {{"d", summer}}},
      {"winter-time entry alone", {{"d/", old}, {"d/f", winter + 1s}}, {}, {{"d", winter}}},
      {"each after a July sibling",
       {{"d/", old},
        {"d/a/", old},
        {"d/a/f", july},
        {"d/b/", old},
        {"d/b/f", summer},
        {"d/c/", old},
        {"d/c/f", winter}},
       {"/S"},
       {{"d/a", july}, {"d/b", summer}, {"d/c", winter}, {"d", july}}},
      // The same local time twice: the oldest is the earlier, the newest the later.
      {"shared local time as the oldest",
       {{"d/", old}, {"d/f", summer}, {"d/g", winter}, {"d/h", dayAfter}},
       {},
       {{"d", summer}}},
      {"shared local time as the newest",
       {{"d/", old}, {"d/f", summer}, {"d/g", winter}, {"d/h", dayBefore}},
       {"/N"},
       {{"d", winter}}},
      {"shared local time as both ends",
       {{"d/", old}, {"d/f", summer}, {"d/g", winter}},
       {"/N"},
       {{"d", winter}}},
      // Within the repeated hour the local readings run backwards: entries are
      // compared by their instants.
      {"earlier local time, later instant",
       {{"d/", old}, {"d/f", summer + 20min}, {"d/g", winter - 20min}},
       {},
       {{"d", summer + 20min}}},
      {"later local time, earlier instant as the newest",
       {{"d/", old}, {"d/f", summer + 20min}, {"d/g", winter - 20min}},
       {"/N"},
       {{"d", winter - 20min}}},
  };
  ZoneGuard zone("Europe/Berlin");
  for (const Case& c : cases) {
    Make(c.Layout);
    std::vector<std::string> args{(root / "d").string()};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    Run(args);
    for (const auto& [rel, instant] : c.Expected)
      EXPECT_EQ(Time(rel), TimeTOf(instant)) << c.Name << ": " << rel;
  }
}

}  // namespace
}  // namespace velmaron
