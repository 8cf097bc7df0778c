#include "platform/posix/disk/fat_times.h"

#include <gtest/gtest.h>

#include "time/dos_date.h"

namespace velmaron {
namespace {

constexpr std::int64_t kFirst1980 = 315532800;  // 1980-01-01 00:00:00 UTC
constexpr std::int64_t kLast2107 = 4354819198;  // 2107-12-31 23:59:58 UTC
constexpr std::int64_t kBerlinWinter = -3600;   // an hour ahead of UTC
constexpr int kKernelInBerlin = -60;            // minutes west

TEST(FatTimesTest, TheMountsOffsetBeforeTheKernelsZone) {
  const struct {
    const char* options;
    int kernelMinutesWest;
    std::int64_t behind;
  } cases[] = {
      {"rw,fmask=0022,tz=UTC,errors=remount-ro", kKernelInBerlin, 0},
      {"rw,time_offset=60", 0, kBerlinWinter},
      {"rw,time_offset=-300,shortname=mixed", 0, 5 * 3600},
      {"rw,fmask=0022,codepage=437", kKernelInBerlin, kBerlinWinter},
      {"rw,tz=Europe/Berlin", 90, 5400},  // only "UTC" is ever listed: anything else is no offset given
      {"rw,time_offset=1x", 120, 7200},   // not a number: the kernel's zone
      {"rw,xtz=UTC", 30, 1800},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FatSecondsBehindUtc(c.options, c.kernelMinutesWest), c.behind) << c.options;
  }
}

// A FAT in Berlin's winter time holds 1980-01-01 00:00 local, an hour before
// the same reading in UTC; exFAT keeps its window in UTC.
TEST(FatTimesTest, WhatEachKindHoldsAtItsEdgesAndBetween) {
  const HeldTimes fatUtc = HeldTimesOf(FatKind::Fat, 0);
  const HeldTimes fatBerlin = HeldTimesOf(FatKind::Fat, kBerlinWinter);
  const HeldTimes exfat = HeldTimesOf(FatKind::ExFat, kBerlinWinter);
  const struct {
    const HeldTimes& held;
    std::int64_t seconds;
    bool holds;
  } cases[] = {
      {fatUtc, kFirst1980, true},
      {fatUtc, kFirst1980 - 2, false},
      {fatUtc, kLast2107, true},
      {fatUtc, kLast2107 + 2, false},
      {fatUtc, kFirst1980 + 1, false},  // an odd second: FAT keeps the one before
      {fatBerlin, kFirst1980 - 3600, true},
      {fatBerlin, kFirst1980 - 3602, false},
      {fatBerlin, kLast2107 - 3600, true},
      {fatBerlin, kLast2107 - 3598, false},
      {exfat, kFirst1980, true},
      {exfat, kFirst1980 - 1, false},
      {exfat, kFirst1980 + 1, true},
      {exfat, kLast2107 + 1, true},
      {exfat, kLast2107 + 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.held.Holds(c.seconds), c.holds) << c.held.First << " " << c.seconds;
  }
}

TEST(FatTimesTest, OnlyFatsMagicNumbersAreFats) {
  EXPECT_EQ(FatKindOf(0x4d44), FatKind::Fat);
  EXPECT_EQ(FatKindOf(0x2011BAB0), FatKind::ExFat);
  EXPECT_EQ(FatKindOf(0xEF53), std::nullopt);
  EXPECT_EQ(FatKindOf(0x65735546), std::nullopt);  // FUSE, whatever it serves
}

}  // namespace
}  // namespace velmaron
