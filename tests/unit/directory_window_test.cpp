#include "platform/posix/disk/directory_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;

// A chain root/d1/d2/.../dN in a fresh temporary folder.
class DirectoryWindowTest : public ::testing::Test {
 protected:
  static constexpr int kDepth = 12;
  void SetUp() override {
    fs::path p = root;
    for (int d = 1; d <= kDepth; ++d) fs::create_directory(p /= "d" + std::to_string(d));
  }

  std::string Below(int depth) const {
    std::string path = root;
    for (int d = 1; d <= depth; ++d) path += "/d" + std::to_string(d);
    return path;
  }
  static ino_t InodeOf(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
  }
  // The level is open, and is the directory of that name.
  static void ExpectIs(const DirectoryWindow::Level* level, const std::string& path) {
    ASSERT_NE(level, nullptr) << path;
    struct stat st;
    ASSERT_EQ(fstat(level->fd, &st), 0) << path;
    EXPECT_EQ(st.st_ino, InodeOf(path)) << path;
  }

  ScratchFolder scratch{"velmaron-window"};
  std::string root = scratch.Path();
};

// Down and back up a chain deeper than the window: never more than the window
// and the named directory open, and every level reached again is the right one.
TEST_F(DirectoryWindowTest, HoldsTheBoundDownAndBackUp) {
  DirectoryWindow window(3);
  std::size_t mostOpen = 0;
  for (int d = 0; d <= kDepth; ++d) {
    ExpectIs(window.Locate(Below(d)), Below(d));
    mostOpen = std::max(mostOpen, window.OpenDescriptors());
  }
  for (int d = kDepth; d >= 0; --d) {
    ExpectIs(window.Locate(Below(d)), Below(d));
    mostOpen = std::max(mostOpen, window.OpenDescriptors());
  }
  EXPECT_EQ(mostOpen, 3u + 1);
  // A level far above, closed long ago, is reopened from its open ancestor.
  ExpectIs(window.Locate(Below(kDepth)), Below(kDepth));
  ExpectIs(window.Locate(Below(2)), Below(2));
}

TEST_F(DirectoryWindowTest, FailsWithTheReason) {
  DirectoryWindow window(4);
  EXPECT_EQ(window.Locate(root + "/missing"), nullptr);
  EXPECT_EQ(window.Error(), ENOENT);
  EXPECT_EQ(window.Locate(std::string(3 * PATH_MAX, 'a')), nullptr);
  EXPECT_EQ(window.Error(), ENAMETOOLONG);
  // A link below the named directory is never followed.
  fs::create_directory_symlink(Below(3), root + "/link");
  ASSERT_NE(window.Locate(root), nullptr);
  EXPECT_EQ(window.Locate(root + "/link"), nullptr);
  EXPECT_EQ(window.Error(), ENOTDIR);  // what O_NOFOLLOW and O_DIRECTORY say of a link
}

// Out of descriptors, the window gives up its shallowest open level and the
// open is tried again; with only the level in use left, the failure stands.
TEST_F(DirectoryWindowTest, NarrowsWhenDescriptorsRunOut) {
  DirectoryWindow window(8);
  for (int d = 0; d <= 6; ++d) ASSERT_NE(window.Locate(Below(d)), nullptr);
  ASSERT_EQ(window.OpenDescriptors(), 7u);
  int refusals = 2;
  const int fd = window.WithDescriptor([&] {
    if (refusals-- > 0) {
      errno = EMFILE;
      return -1;
    }
    return dup(0);
  });
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(window.OpenDescriptors(), 7u - 2);
  EXPECT_EQ(window.WithDescriptor([] {
    errno = ENFILE;
    return -1;
  }),
            -1);
  EXPECT_EQ(errno, ENFILE);
  EXPECT_EQ(window.OpenDescriptors(), 2u);
  // The narrowed window still reaches every level.
  ExpectIs(window.Locate(Below(1)), Below(1));
  ExpectIs(window.Locate(Below(kDepth)), Below(kDepth));
}

// A worker's window reaches a directory several levels down from the held
// one, one level at a time, and refuses one reached through a link.
TEST_F(DirectoryWindowTest, WorkerDescendsFromTheHeldDirectory) {
  DirectoryWindow named(16);
  named.Hold(Below(1));
  ASSERT_NE(named.Named(), nullptr);
  DirectoryWindow window(16);
  ASSERT_TRUE(window.HoldAs(*named.Named(), DirectoryWindow::kReservedDescriptors + 3));
  ExpectIs(window.Locate(Below(9)), Below(9));
  EXPECT_EQ(window.Named()->name, Below(1));
  EXPECT_LE(window.OpenDescriptors(), 3u + 1);
  ExpectIs(window.Locate(Below(5)), Below(5));
  fs::create_directory_symlink(Below(3), Below(2) + "/link");
  EXPECT_EQ(window.Locate(Below(2) + "/link/d4"), nullptr);
  EXPECT_EQ(window.Error(), ENOTDIR);  // what O_NOFOLLOW and O_DIRECTORY say of a link
}

// The held directory is reached through its descriptor alone: once another
// directory has taken its name, neither the window nor a worker's made from
// it afterwards enters that one, and nothing outside it is reached at all.
TEST_F(DirectoryWindowTest, TheHeldDirectoryIsNeverReopenedByName) {
  DirectoryWindow named(16);
  named.Hold(Below(1));
  ASSERT_NE(named.Named(), nullptr);
  const std::string moved = root + "/moved";
  fs::rename(Below(1), moved);
  fs::create_directories(Below(1) + "/d2/other");
  // The levels found are those of the directory moved away.
  const auto expectMoved = [&](const DirectoryWindow::Level* level, int depth) {
    ASSERT_NE(level, nullptr) << depth;
    struct stat st;
    ASSERT_EQ(fstat(level->fd, &st), 0);
    EXPECT_EQ(st.st_ino, InodeOf(moved + Below(depth).substr(Below(1).size()))) << depth;
  };
  expectMoved(named.Locate(Below(2)), 2);
  DirectoryWindow worker(16);
  ASSERT_TRUE(worker.HoldAs(*named.Named(), DirectoryWindow::kReservedDescriptors + 3));
  expectMoved(worker.Locate(Below(4)), 4);
  for (DirectoryWindow* window : {&named, &worker}) {
    EXPECT_EQ(window->Locate(Below(2) + "/other"), nullptr);
    EXPECT_EQ(window->Error(), ENOENT);
    EXPECT_EQ(window->Locate(root), nullptr);
  }

  // One that could not be opened stays so, even once the name exists.
  DirectoryWindow missing(16);
  missing.Hold(root + "/later");
  fs::create_directory(root + "/later");
  EXPECT_EQ(missing.Locate(root + "/later"), nullptr);
  EXPECT_EQ(missing.Error(), ENOENT);
}

}  // namespace
}  // namespace velmaron
