#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/parallel_walk.h"
#include "engine/preview_disk.h"
#include "engine/touch.h"
#include "engine/walk_node.h"
#include "front/printers.h"
#include "platform/stack_thread.h"
#include "support/memory_disk.h"
#include "support/recorded_errors.h"
#include "support/recorded_run.h"
#include "support/recording_console.h"
#include "support/shared_disk.h"
#include "timetext/date_format.h"

namespace velmaron {
namespace {

using testing::MemoryDisk;
using testing::RecordedErrors;
using testing::RecordedRun;
using testing::RecordingConsole;
using testing::SharedDisk;

struct Tree {
  MemoryDisk disk;
  std::vector<std::string> dirs;
};

TDosDate RandomDate(std::mt19937& random) {
  std::uniform_int_distribution<int> year(1981, 2030), month(1, 12), day(1, 28), second(0, 86399);
  const int s = second(random);
  return PackDosDate(year(random), month(random), day(random), s / 3600, s / 60 % 60, s % 60);
}

// A tree of some hundred directories of random shape, with hidden entries,
// entries without a time, and every kind of failure somewhere in it.
Tree RandomTree(unsigned seed) {
  std::mt19937 random(seed);
  Tree tree;
  tree.disk.AddDir("top", RandomDate(random));
  tree.dirs.push_back("top");
  std::uniform_int_distribution<int> percent(0, 99);
  for (int i = 0; i < 150; ++i) {
    // Deep chains as well as wide directories.
    const std::string& parent =
        percent(random) < 30 ? tree.dirs.back() : tree.dirs[random() % tree.dirs.size()];
    const std::string dir = parent + "/d" + std::to_string(i);
    tree.disk.AddDir(dir, RandomDate(random), percent(random) < 5 ? faHidden : 0);
    tree.dirs.push_back(dir);
  }
  for (int i = 0; i < 400; ++i) {
    const std::string& dir = tree.dirs[random() % tree.dirs.size()];
    const TDosDate time = percent(random) < 3 ? kNoEntryTime : RandomDate(random);
    tree.disk.AddFile(dir + "/f" + std::to_string(i), time, percent(random) < 5 ? faSysFile : 0);
  }
  for (const std::string& dir : tree.dirs) {
    const int roll = percent(random);
    if (roll < 3)
      tree.disk.FailSearch(dir);
    else if (roll < 6)
      tree.disk.FailEntryTimes(dir, 21);
    else if (roll < 9)
      tree.disk.FailOpen(dir);
    else if (roll < 12)
      tree.disk.FailSet(dir, 19);
  }
  return tree;
}

TFormatSettings Settings() {
  TFormatSettings s;
  s.ShortDateFormat = "yyyy-mm-dd";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

struct Outcome {
  std::string output;
  std::vector<std::string> errors;
  std::map<std::string, std::string> times;  // every directory's time afterwards
  std::set<std::string> set;                 // the directories given a time
  bool convertError = false;
};

struct WalkCase {
  bool List = false;
  bool Newest = false;
  std::optional<TMoment> Given = std::nullopt;
  std::size_t ReaderLines = SIZE_MAX;
};

// The walk on its own copy of the tree: threads 1 is the sequential walk.
Outcome Walk(Tree tree, const WalkCase& run, std::size_t threads, unsigned maxPauseMicros) {
  RecordingConsole console;
  console.readerLines = run.ReaderLines;
  RecordedErrors errors;
  RunPrinter runPrinter(console, errors.diagnostics);
  ListPrinter listPrinter(console, errors.diagnostics, Settings());
  Reporter& printer = run.List ? static_cast<Reporter&>(listPrinter) : runPrinter;
  PreviewDisk preview(tree.disk);
  DiskInterface& disk = run.List ? static_cast<DiskInterface&>(preview) : tree.disk;
  std::mutex mutex;
  unsigned seed = 0;
  const WorkerDiskMaker workerDisk = [&](std::size_t) -> std::unique_ptr<DiskInterface> {
    auto shared = std::make_unique<SharedDisk>(tree.disk, mutex, maxPauseMicros, ++seed);
    if (!run.List) return shared;
    return PreviewDisk::Owning(std::move(shared));
  };
  Outcome outcome;
  try {
    if (threads == 1) {
      TouchDirectory(disk, printer, "top", true, run.Newest, run.Given);
    } else {
      TouchTreeInParallel(disk, workerDisk, threads, printer, "top", run.Newest, run.Given);
    }
  } catch (const EConvertError&) {
    outcome.convertError = true;
  }
  outcome.output = console.output;
  outcome.errors = errors.lines;
  for (const std::string& dir : tree.dirs) outcome.times[dir] = std::to_string(tree.disk.TimeOf(dir));
  for (const std::string& entry : tree.disk.SetLog()) outcome.set.insert(entry.substr(0, entry.find('=')));
  return outcome;
}

void ExpectSame(const Outcome& sequential, const Outcome& parallel, bool compareTimes) {
  EXPECT_EQ(sequential.output, parallel.output);
  EXPECT_EQ(sequential.errors, parallel.errors);
  EXPECT_EQ(sequential.convertError, parallel.convertError);
  if (compareTimes) {
    EXPECT_EQ(sequential.times, parallel.times);
  }
}

TEST(ParallelWalkTest, GivesTheSequentialWalksTimesAndReportsOverRandomTrees) {
  const std::optional<TMoment> given = MemoryDisk::UtcMoment(PackDosDate(2011, 5, 6, 7, 8, 10));
  const std::vector<WalkCase> runs = {{},
                                      {.Newest = true},
                                      {.Given = given},
                                      {.List = true},
                                      {.List = true, .Newest = true},
                                      {.List = true, .Given = given}};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const Tree tree = RandomTree(seed);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Outcome sequential = Walk(tree, runs[r], 1, 0);
      ASSERT_FALSE(sequential.output.empty() && sequential.errors.empty());
      for (const std::size_t threads : {2, 7, 32}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(r) + ", threads " +
                     std::to_string(threads));
        ExpectSame(sequential, Walk(tree, runs[r], threads, seed % 2 == 0 ? 50 : 0), true);
      }
    }
  }
}

// A reader that goes away stops both walks at the same line; what the
// parallel walk had already set beyond it nobody sees, so only the output counts.
TEST(ParallelWalkTest, AReaderThatGoesStopsTheOutputAtTheSameLine) {
  const Tree tree = RandomTree(11);
  for (const bool list : {false, true}) {
    for (const std::size_t lines : {0, 1, 5, 40}) {
      SCOPED_TRACE(std::string(list ? "list" : "run") + ", reader lines " + std::to_string(lines));
      const WalkCase run{.List = list, .ReaderLines = lines};
      const Outcome sequential = Walk(tree, run, 1, 0);
      ExpectSame(sequential, Walk(tree, run, 8, 20), false);
    }
  }
}

// An entry time that cannot be converted ends the walk where the sequential
// walk ends it, with the same reports before it.
TEST(ParallelWalkTest, AnUnreadableEntryTimeDeepInTheTreeEndsTheWalkAtTheSamePoint) {
  Tree tree = RandomTree(5);
  const std::string deep = tree.dirs[tree.dirs.size() / 2];
  tree.disk.AddFile(deep + "/bad", PackDosDate(2000, 1, 1, 0, 0, 0) | (15u << 21));  // month 15
  const WalkCase run{};
  const Outcome sequential = Walk(tree, run, 1, 0);
  ASSERT_TRUE(sequential.convertError);
  ExpectSame(sequential, Walk(tree, run, 8, 30), false);
}

// When the walk ends early, the parallel walk has set every directory the
// sequential walk set, and fewer than one per thread beyond them: a directory
// is set only within that many of the first one the output has not reached.
// (A run goes on when its reader goes; only a listing, which sets nothing,
// stops then.)
TEST(ParallelWalkTest, AfterAnEarlyStopSetsFewerThanOneMorePerThread) {
  const std::optional<TMoment> given = MemoryDisk::UtcMoment(PackDosDate(2011, 5, 6, 7, 8, 10));
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const Tree whole = RandomTree(100 + seed);
    const WalkCase run{.Given = seed % 3 == 0 ? given : std::nullopt};
    const std::size_t setInFull = Walk(whole, run, 1, 0).set.size();
    // An entry time that cannot be read, in a directory the walk reaches.
    std::mt19937 random(seed);
    Tree tree;
    Outcome sequential;
    do {
      tree = whole;
      const std::string& bad = tree.dirs[random() % tree.dirs.size()];
      tree.disk.AddFile(bad + "/bad", PackDosDate(2000, 1, 1, 0, 0, 0) | (15u << 21));  // month 15
      sequential = Walk(tree, run, 1, 0);
    } while (!sequential.convertError || sequential.set.size() == setInFull);
    for (const std::size_t threads : {2, 4, 32}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", threads " + std::to_string(threads));
      const Outcome parallel = Walk(tree, run, threads, seed % 4 < 2 ? 40 : 0);
      EXPECT_TRUE(parallel.convertError);
      std::vector<std::string> missing, extra;
      std::set_difference(sequential.set.begin(), sequential.set.end(), parallel.set.begin(),
                          parallel.set.end(), std::back_inserter(missing));
      std::set_difference(parallel.set.begin(), parallel.set.end(), sequential.set.begin(),
                          sequential.set.end(), std::back_inserter(extra));
      EXPECT_EQ(missing, std::vector<std::string>{});
      EXPECT_LT(extra.size(), threads);
    }
  }
}

// The output of a chain thousands of levels deep is replayed without a frame
// of stack a level: the walk runs on a thread with a small stack, as the
// workers do, and says what the sequential walk says.
TEST(ParallelWalkTest, AChainThousandsDeepNeedsNoStackPerLevel) {
  Tree tree;
  tree.disk.AddDir("top", PackDosDate(2020, 1, 1, 0, 0, 0));
  std::string dir = "top";
  for (int level = 0; level < 4000; ++level) {
    dir += "/d";
    tree.disk.AddDir(dir, PackDosDate(2020, 1, 1, 0, 0, 0));
  }
  tree.disk.AddFile(dir + "/f", PackDosDate(2001, 2, 3, 4, 5, 6));
  tree.dirs.push_back("top");
  const WalkCase run{.List = true};
  Outcome sequential, parallel;
  ASSERT_EQ(RunOnStackThread(256 << 10,
                             [&] {
                               sequential = Walk(tree, run, 1, 0);
                               parallel = Walk(tree, run, 4, 0);
                             }),
            0u);
  EXPECT_EQ(std::count(sequential.output.begin(), sequential.output.end(), '\n'), 4001);
  ExpectSame(sequential, parallel, true);
}

// What a walk that ends early leaves of the tree is let go of without a frame
// of stack a level, on a thread with a stack far too small for that, whatever
// its shape: a chain, and a comb (a chain with a directory beside each level,
// where a level has more subdirectories than room for those below it).
TEST(ParallelWalkTest, TreesLeftAreLetGoOfWithoutStackPerLevel) {
  for (const std::size_t beside : {0, 1, 3}) {
    SCOPED_TRACE("directories beside each level: " + std::to_string(beside));
    std::size_t made = 0;
    ASSERT_EQ(RunOnStackThread(64 << 10,
                               [&] {
                                 auto top = std::make_unique<WalkNode>();
                                 for (WalkNode* last = top.get(); made < 100000; ++made) {
                                   for (std::size_t i = 0; i < beside; ++i)
                                     last->children.push_back(std::make_unique<WalkNode>());
                                   last->children.push_back(std::make_unique<WalkNode>());
                                   last->children.back()->parent = last;
                                   last = last->children.back().get();
                                 }
                               }),
              0u);
    EXPECT_EQ(made, 100000u);
  }
}

// A reporter whose reader has stopped reading: the first thing it is told
// waits until the test lets it go on.
class StalledOutput : public Reporter {
 public:
  void Entering(const std::string&) override {
    std::unique_lock<std::mutex> lock(mutex_);
    flowing_.wait(lock, [&] { return released_; });
  }
  void Set(const std::string&, const TMoment&, bool, const TMoment&) override {}
  void NotSet(const std::string&, std::uint32_t, const std::string&) override {}
  void Unreachable(const std::string&, const std::string&) override {}
  bool Stopped() const override { return false; }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    flowing_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable flowing_;
  bool released_ = false;
};

// A chain of long names behind an output that stands still: the workers set
// only a few directories ahead, as one walker stops at its first line, rather
// than keeping every directory's report with its ever longer path (hundreds of
// times the memory here). Once the output flows, the walk finishes.
TEST(ParallelWalkTest, AnOutputThatStandsStillHoldsTheWorkersBack) {
  MemoryDisk disk;
  const std::string name(200, 'n');
  std::string dir = "top";
  disk.AddDir(dir, PackDosDate(2020, 1, 1, 0, 0, 0));
  constexpr std::size_t kLevels = 600;
  for (std::size_t level = 0; level < kLevels; ++level) {
    dir += "/" + name;
    disk.AddDir(dir, PackDosDate(2020, 1, 1, 0, 0, 0));
  }
  disk.AddFile(dir + "/f", PackDosDate(2001, 2, 3, 4, 5, 6));
  std::mutex mutex;
  const auto setCount = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return disk.SetLog().size();
  };
  for (const std::size_t threads : {2, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const std::size_t setBefore = setCount();
    StalledOutput out;
    unsigned seed = 0;
    const WorkerDiskMaker workerDisk = [&](std::size_t) -> std::unique_ptr<DiskInterface> {
      return std::make_unique<SharedDisk>(disk, mutex, 0, ++seed);
    };
    SharedDisk own(disk, mutex, 0, 99);
    std::thread walk([&] { TouchTreeInParallel(own, workerDisk, threads, out, "top", false, std::nullopt); });
    // Until the workers have done what they will do while the output stands
    // still: the deepest directory, the first to be set, is set, and no more
    // for a while.
    std::size_t setWhileStill = 0;
    for (int quiet = 0, tries = 0; quiet < 3 && tries < 600; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::size_t now = setCount() - setBefore;
      quiet = now != 0 && now == setWhileStill ? quiet + 1 : 0;
      setWhileStill = now;
    }
    out.Release();
    walk.join();
    EXPECT_LT(setWhileStill, 30u);
    EXPECT_EQ(disk.SetLog().size() - setBefore, kLevels + 1);
  }
}

// Without a disk for a second worker, the walk is the sequential one.
TEST(ParallelWalkTest, FallsBackToTheSequentialWalkWithoutWorkerDisks) {
  Tree tree = RandomTree(3);
  Tree copy = tree;
  RecordingConsole console;
  RecordedErrors errors;
  RunPrinter printer(console, errors.diagnostics);
  TouchTreeInParallel(tree.disk, nullptr, 16, printer, "top", false, std::nullopt);
  // The order of the settings shows a single walker: each parent right after its last child.
  RecordedRun reference;
  reference.Touch(copy.disk, "top", true, false, std::nullopt);
  EXPECT_EQ(tree.disk.SetLog(), copy.disk.SetLog());
  EXPECT_EQ(console.output, reference.console.output);
}

}  // namespace
}  // namespace velmaron
