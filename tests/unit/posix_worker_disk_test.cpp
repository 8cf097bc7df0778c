#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/touch.h"
#include "platform/posix/posix_disk.h"
#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

class PosixWorkerDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ + "/top/a/b/c/d");
    fs::create_directories(root_ + "/elsewhere/b/c/d");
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
  PosixDisk disk;
  const std::string top = root_ + "/top";
  disk.OpenNamed(top);
  auto worker = disk.WorkerDisk(top, 4);
  ASSERT_NE(worker, nullptr);
  int error = 0;
  EXPECT_EQ(Subdirectories(*worker, top + "/a/b/c", &error), std::vector<std::string>{"d"});
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Subdirectories(*worker, top + "/a", &error), std::vector<std::string>{"b"});

  fs::rename(top + "/a", root_ + "/moved");
  fs::create_directory_symlink(root_ + "/elsewhere", top + "/a");
  for (const std::string& dir : {top + "/a/b/c", top + "/a/b"}) {
    auto fresh = disk.WorkerDisk(top, 4);
    Subdirectories(*fresh, dir, &error);
    EXPECT_NE(error, 0) << dir;
    EXPECT_LE(fresh->OpenDirectory(dir), 0) << dir;
  }
}

// Workers share the descriptors there are; too many for them get no disk.
TEST_F(PosixWorkerDiskTest, WorkersShareTheDescriptorsLeft) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  PosixDisk disk;
  const std::string top = root_ + "/top";
  disk.OpenNamed(top);
  EXPECT_EQ(disk.WorkerDisk(top, 32), nullptr);
  auto worker = disk.WorkerDisk(top, 4);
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

}  // namespace
}  // namespace velmaron
