#include "platform/posix/disk/entry_stat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;

// The identity the walk keeps of a directory it opened, and checks a reopened
// one against, is what fstat would give: the device above all, which statx
// hands out in two halves.
TEST(IdentityOf, IsWhatFstatGivesForEveryKindOfDescriptor) {
  const testing::ScratchFolder scratch("velmaron-identity-");
  const fs::path dir = scratch.Path() / "dir";
  fs::create_directory(dir);
  std::ofstream(scratch.Path() / "file") << "content";
  fs::create_symlink("dir", scratch.Path() / "link");
  const struct {
    const char* name;
    int flags;
  } cases[] = {
      {"dir", O_RDONLY | O_DIRECTORY},
      {"file", O_RDONLY},
      {"link", O_PATH | O_NOFOLLOW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = open((scratch.Path() / c.name).c_str(), c.flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat want;
    ASSERT_EQ(fstat(fd, &want), 0);
    struct stat got;
    got.st_dev = got.st_ino = 0;
    EXPECT_EQ(IdentityOf(fd, got), 0);
    close(fd);
    EXPECT_EQ(got.st_dev, want.st_dev);
    EXPECT_EQ(got.st_ino, want.st_ino);
    EXPECT_EQ(got.st_mode & S_IFMT, want.st_mode & S_IFMT);
  }
}

TEST(IdentityOf, AClosedDescriptorFailsWithItsReason) {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  close(fd);
  struct stat st;
  EXPECT_EQ(IdentityOf(fd, st), EBADF);
}

}  // namespace
}  // namespace velmaron
