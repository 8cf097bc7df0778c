#include "platform/posix/disk/mount_facts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

namespace velmaron {
namespace {

// A read-only bind of a writable file system, a writable mount of one
// mounted read-only, optional fields before the "-", an escaped blank in a
// mount point, and a line cut short.
constexpr const char* kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "36 22 8:1 /home/u/old /home/u/old ro,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "37 22 7:0 / /media/cd rw,relatime - iso9660 /dev/sr0 ro,nojoliet\n"
    "42 22 8:17 / /media/my\\040card rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw,fmask=0022,tz=UTC\n"
    "43 22 0:42 / /broken rw\n"
    "44 22 0:43 / /mnt/rooted rw,nosuid - fuse.sshfs u@host:/ rw,user_id=0\n";

TEST(MountFactsTest, TheLineOfTheMountGivesTypeOptionsAndReadOnly) {
  const struct {
    std::uint64_t id;
    std::optional<MountFacts> facts;
  } cases[] = {
      {22, MountFacts{"ext4", "rw", false}},
      {36, MountFacts{"ext4", "rw", true}},
      {37, MountFacts{"iso9660", "ro,nojoliet", true}},
      {42, MountFacts{"vfat", "rw,fmask=0022,tz=UTC", false}},
      {44, MountFacts{"fuse.sshfs", "rw,user_id=0", false}},
      {43, std::nullopt},
      {2, std::nullopt},
      {4, std::nullopt},  // "44" begins with it
  };
  for (const auto& c : cases) {
    std::istringstream table(kTable);
    const std::optional<MountFacts> found = MountFactsIn(table, c.id);
    ASSERT_EQ(found.has_value(), c.facts.has_value()) << c.id;
    if (!found) continue;
    EXPECT_EQ(found->Type, c.facts->Type) << c.id;
    EXPECT_EQ(found->SuperOptions, c.facts->SuperOptions) << c.id;
    EXPECT_EQ(found->ReadOnly, c.facts->ReadOnly) << c.id;
  }
}

TEST(MountFactsTest, ThisProcessFindsTheMountOfProc) {
  struct statx sx;
  ASSERT_EQ(statx(AT_FDCWD, "/proc/self", 0, STATX_MNT_ID, &sx), 0);
  MountTable table;
  const MountFacts* proc = table.Find(sx.stx_mnt_id);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc->Type, "proc");
}

}  // namespace
}  // namespace velmaron
