/*
 * Checks TimeSetting::SetOnFat on a real scratch directory, using a setter that acts like FAT: it
 * reports success but clamps any modification time later than kLastHeld. Each case resets the
 * directory's time to kBefore first. A time at or before kLastHeld must then be stored as given,
 * while a later one must be reported as kTimeNotKept with kBefore left in place.
 */
#include "platform/posix/disk/time_setting.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/disk_interface.h"
#include "support/scratch_folder.h"

namespace velmaron {
namespace {

using testing::ScratchFolder;

constexpr std::time_t kBefore = 1262304000;  // 2010-01-01 00:00 UTC
constexpr std::time_t kLastHeld = 1893456000;

// A FAT's way with a time, on a real directory: success, and the nearest
// time it holds kept instead of one after its last.
int SetLikeFat(int fd, const timespec times[2]) {
  timespec kept[2] = {times[0], times[1]};
  // A tv_nsec of UTIME_OMIT leaves that time untouched, so only a time actually being set is
  // clamped; kLastHeld + 2 is stored as kLastHeld.
  if (kept[1].tv_nsec != UTIME_OMIT) kept[1].tv_sec = std::min(kept[1].tv_sec, kLastHeld);
  return futimens(fd, kept) == 0 ? 0 : errno;
}

TEST(TimeSettingTest, OnFatATimeNotKeptIsReportedAndPutBack) {
  const ScratchFolder scratch("velmaron-time-setting-");
  const int fd = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto apply = [fd](const timespec times[2]) { return SetLikeFat(fd, times); };
  const struct {
    std::time_t given;
    int result;
    std::time_t held;
  } cases[] = {
      {kLastHeld - 2, 0, kLastHeld - 2},
      {kLastHeld, 0, kLastHeld},
      {kLastHeld + 2, static_cast<int>(kTimeNotKept), kBefore},
  };
  for (const auto& c : cases) {
    // The access time is omitted and the modification time is reset, so each case starts from
    // kBefore and a restored time can be told apart from a clamped one.
    const timespec start[2] = {{0, UTIME_OMIT}, {kBefore, 0}};
    ASSERT_EQ(futimens(fd, start), 0);
    EXPECT_EQ(TimeSetting::SetOnFat(fd, timespec{c.given, 0}, apply), c.result) << c.given;
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, c.held) << c.given;
  }
  close(fd);
}

}  // namespace
}  // namespace velmaron
