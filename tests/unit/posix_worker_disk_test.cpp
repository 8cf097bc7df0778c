#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/parallel_walk.h"
#include "engine/touch.h"
#include "front/printers.h"
#include "platform/posix/disk/disk.h"
#include "platform/posix/disk/named_tree.h"
#include "support/recorded_errors.h"
#include "support/recording_console.h"
#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;
using testing::RecordedErrors;
using testing::RecordingConsole;
using testing::ScratchFolder;

class PosixWorkerDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ + "/top/a/b/c/d");
    fs::create_directories(root_ + "/elsewhere/b/c/elsewhere");
  }

  std::vector<std::string> Subdirectories(DiskInterface& disk, const std::string& dir, int* error) {
    std::vector<std::string> names;
    *error = ListSubdirectories(disk, dir, names);
    return names;
  }

  ScratchFolder scratch_{"velmaron-worker"};
  std::string root_ = scratch_.Path();
};

// A worker reaches a directory deep below the named one directly, and never
// through a link swapped in on the way: the walk itself would not follow it.
TEST_F(PosixWorkerDiskTest, ReachesDeepDirectoriesLevelByLevelAndNeverThroughALink) {
  const std::string top = root_ + "/top";
  PosixNamedTree disk(top);
  auto worker = disk.WorkerDisk(4);
  ASSERT_NE(worker, nullptr);
  int error = 0;
  EXPECT_EQ(Subdirectories(*worker, top + "/a/b/c", &error), std::vector<std::string>{"d"});
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Subdirectories(*worker, top + "/a", &error), std::vector<std::string>{"b"});

  fs::rename(top + "/a", root_ + "/moved");
  fs::create_directory_symlink(root_ + "/elsewhere", top + "/a");
  // A walk that starts now finds the link, and refuses it...
  PosixNamedTree later(top);
  for (const std::string& dir : {top + "/a/b/c", top + "/a/b"}) {
    auto fresh = later.WorkerDisk(4);
    Subdirectories(*fresh, dir, &error);
    EXPECT_NE(error, 0) << dir;
    std::unique_ptr<OpenedDirectory> opened;
    EXPECT_NE(fresh->Open(dir, opened), 0u) << dir;
    EXPECT_EQ(opened, nullptr) << dir;
  }
  // ...while this walk's workers go on with the directories it found,
  // wherever they are now, and never into the one linked in.
  auto fresh = disk.WorkerDisk(4);
  EXPECT_EQ(Subdirectories(*fresh, top + "/a/b/c", &error), std::vector<std::string>{"d"});
  EXPECT_EQ(error, 0);
}

// A worker takes up a directory another one searched from the descriptor the
// walk holds for it, and the walk lets it go once the directory is set.
TEST_F(PosixWorkerDiskTest, StartsFromTheDirectoriesTheWalkHolds) {
  const std::string top = root_ + "/top";
  PosixNamedTree disk(top);
  auto searcher = disk.WorkerDisk(2);
  auto setter = disk.WorkerDisk(2);
  int error = 0;
  for (const std::string& dir : {top, top + "/a", top + "/a/b", top + "/a/b/c"}) {
    Subdirectories(*searcher, dir, &error);
    ASSERT_EQ(error, 0) << dir;
  }
  // Every level on the way is renamed: only what the walk holds reaches it.
  fs::rename(top + "/a/b/c", top + "/a/b/c2");
  fs::rename(top + "/a/b", top + "/a/b2");
  fs::rename(top + "/a", top + "/a2");
  EXPECT_EQ(Subdirectories(*setter, top + "/a/b/c", &error), std::vector<std::string>{"d"});
  std::unique_ptr<OpenedDirectory> opened;
  ASSERT_EQ(setter->Open(top + "/a/b/c", opened), 0u);
  opened.reset();
  // Set, it is let go: a worker now looks for it by its names, in vain.
  auto third = disk.WorkerDisk(2);
  Subdirectories(*third, top + "/a/b/c", &error);
  EXPECT_EQ(error, ENOENT);
}

// Workers share the descriptors there are; too many for them get no disk.
TEST_F(PosixWorkerDiskTest, WorkersShareTheDescriptorsLeft) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  const std::string top = root_ + "/top";
  PosixNamedTree disk(top);
  EXPECT_EQ(disk.WorkerDisk(32), nullptr);
  auto worker = disk.WorkerDisk(4);
  EXPECT_NE(worker, nullptr);
  std::string deep = top;
  for (int level = 0; level < 30; ++level) deep += "/x";
  fs::create_directories(deep);
  int error = 0;
  Subdirectories(*worker, deep, &error);
  EXPECT_EQ(error, 0);
  // Its share of some 60 free descriptors among four workers and the walk's own disk.
  EXPECT_LE(static_cast<PosixDisk&>(*worker).OpenDescriptors(), 64u / 5);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
}

// Real worker disks walking one tree on real threads (and under the thread
// sanitizer in CI): the held directories and their listings, taken up and let
// go by several workers at once, give every directory the time one thread gives.
TEST_F(PosixWorkerDiskTest, WorkersOnARealTreeSetWhatOneThreadSets) {
  // One clock reading for both trees: read for each, the two could fall on
  // either side of a two-second step and the trees' times differ by one.
  const auto base = fs::file_time_type::clock::now();
  const auto makeTree = [&](const std::string& top) {
    std::mt19937 same(7);
    std::vector<std::string> dirs{top};
    fs::create_directories(top);
    for (int i = 0; i < 120; ++i) {
      dirs.push_back(dirs[same() % dirs.size()] + "/d" + std::to_string(i));
      fs::create_directory(dirs.back());
    }
    // A file in every directory, so that each has a time to take.
    for (std::size_t i = 0; i < 300; ++i) {
      const std::string file = dirs[i < dirs.size() ? i : same() % dirs.size()] + "/f" + std::to_string(i);
      std::FILE* f = std::fopen(file.c_str(), "w");
      std::fclose(f);
      fs::last_write_time(file, base - std::chrono::hours(24 * (1 + same() % 3000)));
    }
    return dirs;
  };
  const std::vector<std::string> one = makeTree(root_ + "/one");
  const std::vector<std::string> many = makeTree(root_ + "/many");
  RecordingConsole console;
  RecordedErrors errors;
  RunPrinter printer(console, errors.diagnostics);
  PosixNamedTree sequential(one[0]);
  TouchDirectory(sequential.Disk(), printer, one[0], true, false, std::nullopt);
  PosixNamedTree parallel(many[0]);
  const WorkerDiskMaker makeDisk = [&](std::size_t workers) { return parallel.WorkerDisk(workers); };
  TouchTreeInParallel(parallel.Disk(), makeDisk, 8, printer, many[0], false, std::nullopt);
  EXPECT_EQ(errors.lines, std::vector<std::string>{});
  for (std::size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(fs::last_write_time(one[i]), fs::last_write_time(many[i])) << many[i];
  }
}

}  // namespace
}  // namespace velmaron
