// A reporter that keeps what is replaced is told of each setting before it is
// made, with the time and identity the directory holds, on one thread or
// several; a record it cannot keep ends the walk with nothing more set.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/parallel_walk.h"
#include "engine/touch.h"
#include "engine/walk_limit.h"
#include "support/memory_disk.h"
#include "support/shared_disk.h"

namespace velmaron {
namespace {

using testing::MemoryDisk;
using testing::SharedDisk;

TDosDate Date(int year, int day) { return PackDosDate(year, 1, day, 12, 0, 0); }

// A tree of 40 directories, each with a file of its own date.
MemoryDisk Tree() {
  MemoryDisk disk;
  disk.AddDir("top", Date(2001, 1));
  std::vector<std::string> dirs{"top"};
  for (int i = 0; i < 40; ++i) {
    const std::string dir = dirs[static_cast<std::size_t>(i * 7 % (i + 1))] + "/d" + std::to_string(i);
    disk.AddDir(dir, Date(2002, 1 + i % 28));
    disk.AddFile(dir + "/f", Date(2010, 1 + i % 28));
    dirs.push_back(dir);
  }
  disk.FailSet("top/d0", 19);
  return disk;
}

class KeepingReporter : public Reporter {
 public:
  KeepingReporter(MemoryDisk& disk, bool checkUnset, std::size_t failAt)
      : disk_(disk), checkUnset_(checkUnset), failAt_(failAt) {}
  void Entering(const std::string&) override {}
  void Set(const std::string&, const TMoment&, bool, const TMoment&) override {}
  void NotSet(const std::string&, std::uint32_t, const std::string&) override {}
  void Unreachable(const std::string&, const std::string&) override {}
  bool Stopped() const override { return false; }
  bool KeepsReplaced() const override { return true; }
  std::string Replacing(const std::string& path, const DirectoryState& before, const TMoment& time) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    // As the journal does: once a record could not be kept, none is.
    if (failAt_ != 0 && ++calls_ >= failAt_) return "full";
    // On one thread the disk can be asked: nothing is set yet.
    if (checkUnset_) {
      EXPECT_EQ(disk_.MomentOf(path).Exact, before.LastWrite.Exact) << path;
    }
    EXPECT_TRUE(time.HasDate());
    kept[path] = before;
    return {};
  }
  std::map<std::string, DirectoryState> kept;

 private:
  MemoryDisk& disk_;
  const bool checkUnset_;
  const std::size_t failAt_;
  std::mutex mutex_;
  std::size_t calls_ = 0;
};

DirectoryIdentity IdentityOf(MemoryDisk& disk, const std::string& path) {
  std::unique_ptr<OpenedDirectory> opened;
  DirectoryState state;
  EXPECT_EQ(disk.Open(path, opened), 0u);
  if (opened) {
    EXPECT_EQ(opened->ReadState(state), 0u);
  }
  return state.Identity;
}

struct Outcome {
  std::map<std::string, DirectoryState> kept;
  std::set<std::string> set;
  bool ended = false;
};

Outcome Walk(std::size_t threads, std::size_t failAt) {
  MemoryDisk disk = Tree();
  std::map<std::string, TMoment> original;
  original["top"] = disk.MomentOf("top");
  KeepingReporter out(disk, threads == 1, failAt);
  std::mutex mutex;
  unsigned seed = 0;
  const WorkerDiskMaker workers = [&](std::size_t) -> std::unique_ptr<DiskInterface> {
    return std::make_unique<SharedDisk>(disk, mutex, 50, ++seed);
  };
  Outcome outcome;
  try {
    TouchTreeInParallel(disk, workers, threads, out, "top", false, std::nullopt);
  } catch (const WalkLimitReached& stop) {
    outcome.ended = true;
    EXPECT_NE(std::string(stop.Reason()).find("full"), std::string::npos);
  }
  for (const std::string& entry : disk.SetLog()) outcome.set.insert(entry.substr(0, entry.find('=')));
  outcome.kept = out.kept;
  for (const auto& [path, kept] : outcome.kept) EXPECT_EQ(kept.Identity, IdentityOf(disk, path)) << path;
  if (outcome.kept.count("top")) {
    EXPECT_EQ(outcome.kept.at("top").LastWrite.Exact, original.at("top").Exact);
  }
  return outcome;
}

TEST(ReplacedBeforeSet, EverySettingIsKeptFirstOnAnyNumberOfThreads) {
  for (const std::size_t threads : {1, 2, 8}) {
    const Outcome outcome = Walk(threads, 0);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.set.size(), 40u) << threads;  // all but top/d0, which fails
    for (const std::string& path : outcome.set)
      EXPECT_TRUE(outcome.kept.count(path)) << threads << " " << path;
    // A setting that fails was kept too: undo finds it holding its old time.
    EXPECT_TRUE(outcome.kept.count("top/d0"));
  }
}

TEST(ReplacedBeforeSet, ARecordThatCannotBeKeptEndsTheWalkWithNothingUnrecordedSet) {
  for (const std::size_t threads : {1, 2, 8}) {
    for (const std::size_t failAt : {1, 5, 30}) {
      const Outcome outcome = Walk(threads, failAt);
      EXPECT_TRUE(outcome.ended) << threads << " " << failAt;
      for (const std::string& path : outcome.set) EXPECT_TRUE(outcome.kept.count(path)) << path;
      EXPECT_LE(outcome.set.size(), failAt - 1);
    }
  }
}

}  // namespace
}  // namespace velmaron
