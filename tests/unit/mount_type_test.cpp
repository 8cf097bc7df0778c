/*
 * Checks that MountTypeIn reads a mount table from a stream and names the file system type of the
 * line whose major:minor device matches, and that MountTypeOf finds "proc" for the device of
 * /proc/self in the running process's own table.
 */
#include "platform/posix/disk/mount_type.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <sstream>

namespace velmaron {
namespace {

// Optional fields before the "-", a mount point with an escaped space, a
// device mounted twice and a block device above 255.
constexpr const char* kTable =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "36 22 0:40 / /home/u/my\\040share rw,nosuid,nodev shared:7 master:2 - fuse.sshfs u@host:/ rw\n"
    "37 22 7:0 / /media/disk rw,relatime - fuseblk /dev/loop0 rw,user_id=0\n"
    "38 22 0:41 / /tmp/image rw - fuse /tmp/volume.img rw\n"
    "39 22 0:40 /sub /bound rw - fuse.sshfs u@host:/ rw\n"
    "40 22 259:3 / /data rw - xfs /dev/nvme0n1p3 rw\n"
    "41 22 0:42 / /broken rw\n";

TEST(MountTypeTest, TheLineOfTheDeviceNamesItsType) {
  const struct {
    dev_t dev;
    // An empty optional means the device has no line that names a type.
    std::optional<std::string> type;
  } cases[] = {
      {makedev(8, 1), "ext4"},       {makedev(0, 40), "fuse.sshfs"}, {makedev(7, 0), "fuseblk"},
      {makedev(0, 41), "fuse"},      {makedev(259, 3), "xfs"},       {makedev(0, 42), std::nullopt},
      {makedev(0, 4), std::nullopt}, {makedev(1, 8), std::nullopt},
  };
  // 0:40 is listed twice, and both lines give fuse.sshfs; 259:3 needs a major above 255; the 0:42
  // line stops before the "-" and so gives no type; 1:8 is 8:1 with its halves swapped.
  for (const auto& c : cases) {
    // Each case gets a fresh stream, because reading one leaves it used up for the next case.
    std::istringstream table(kTable);
    EXPECT_EQ(MountTypeIn(table, c.dev), c.type) << major(c.dev) << ":" << minor(c.dev);
  }
}

TEST(MountTypeTest, ThisProcessReadsItsOwnMountTable) {
  struct stat st;
  ASSERT_EQ(stat("/proc/self", &st), 0);
  EXPECT_EQ(MountTypeOf(st.st_dev), "proc");
}

}  // namespace
}  // namespace velmaron
