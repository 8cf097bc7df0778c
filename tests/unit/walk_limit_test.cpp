#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/parallel_walk.h"
#include "engine/recorded_events.h"
#include "engine/touch.h"
#include "engine/walk_limit.h"
#include "support/dates.h"
#include "support/memory_disk.h"
#include "support/shared_disk.h"

namespace velmaron {
namespace {

using testing::Dos;
using testing::MemoryDisk;
using testing::SharedDisk;

// Settled in this order: early, a/b/c, a/b, a/b2, a, late, top. Each
// directory starts newer than anything below it, so a parent set from a
// subdirectory that was not settled takes that subdirectory's old time.
MemoryDisk Tree() {
  MemoryDisk disk;
  const TDosDate old = Dos(2020, 1, 1);
  for (const char* dir : {"top", "top/early", "top/a", "top/a/b", "top/a/b/c", "top/a/b2", "top/late"}) {
    disk.AddDir(dir, old);
  }
  disk.AddFile("top/early/f", Dos(2005, 1, 1));
  disk.AddFile("top/a/b/c/f", Dos(2001, 1, 1));
  disk.AddFile("top/a/b2/f", Dos(2003, 1, 1));
  disk.AddFile("top/late/f", Dos(2004, 1, 1));
  return disk;
}

// The directories set and their times, after a walk on `threads` threads;
// the path of the limit the walk stopped at, if it did.
struct Outcome {
  std::map<std::string, std::string> set;
  std::string stoppedAt;
};

Outcome Walk(MemoryDisk disk, std::size_t threads) {
  RecordedEvents out;
  std::mutex mutex;
  unsigned seed = 0;
  const WorkerDiskMaker workerDisk = [&](std::size_t) -> std::unique_ptr<DiskInterface> {
    return std::make_unique<SharedDisk>(disk, mutex, 30, ++seed);
  };
  Outcome outcome;
  try {
    TouchTreeInParallel(disk, workerDisk, threads, out, "top", false, std::nullopt);
  } catch (const WalkLimitReached& limit) {
    outcome.stoppedAt = limit.Path();
  }
  for (const std::string& entry : disk.SetLog()) {
    outcome.set[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
  }
  return outcome;
}

struct LimitCase {
  const char* Name;
  std::function<void(MemoryDisk&)> Fail;
};

// Out of descriptors or memory wherever the walk asks the disk for c: the
// walk stops at c, leaves c's parent and theirs unset (their times depend on
// c's), and whatever it did set holds the time the full walk gives it.
TEST(WalkLimitTest, ALimitStopsTheWalkAndLeavesEveryDirectoryAboveItUnset) {
  const std::string c = "top/a/b/c";
  const std::vector<LimitCase> cases = {
      {"search", [&](MemoryDisk& d) { d.FailSearch(c, MemoryDisk::kTooManyOpenFiles); }},
      {"open", [&](MemoryDisk& d) { d.FailOpen(c, MemoryDisk::kTooManyOpenFiles); }},
      {"entry times", [&](MemoryDisk& d) { d.FailEntryTimes(c, MemoryDisk::kNotEnoughMemory); }},
      {"set", [&](MemoryDisk& d) { d.FailSet(c, MemoryDisk::kNotEnoughMemory); }},
  };
  const Outcome full = Walk(Tree(), 1);
  ASSERT_EQ(full.set.size(), 7u);
  for (const LimitCase& limit : cases) {
    for (const std::size_t threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::string(limit.Name) + ", threads " + std::to_string(threads));
      MemoryDisk disk = Tree();
      limit.Fail(disk);
      const Outcome stopped = Walk(disk, threads);
      EXPECT_EQ(stopped.stoppedAt, c);
      EXPECT_EQ(stopped.set.count("top/early"), 1u);
      for (const char* above : {"top/a/b/c", "top/a/b", "top/a", "top"})
        EXPECT_EQ(stopped.set.count(above), 0u);
      for (const auto& [dir, time] : stopped.set) EXPECT_EQ(time, full.set.at(dir)) << dir;
    }
  }
}

}  // namespace
}  // namespace velmaron
