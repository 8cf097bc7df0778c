#include "engine/settled_times.h"

#include <gtest/gtest.h>

#include <string>

namespace velmaron {
namespace {

TMoment At(std::int64_t seconds) { return TMoment{1, TInstant{seconds, 0}, seconds, false}; }

// Names come in the order of a listing, not sorted, and share beginnings: each
// is found with its own time before and after sealing, and a name never added
// (a prefix of one that was, or one past them all) is not found.
TEST(SettledTimesTest, FindsEachNameItsOwnTimeInAnyOrder) {
  SettledTimes settled;
  const char* const names[] = {"sub2", "sub", "a", "Sub", "sub10"};
  for (std::int64_t i = 0; i < 5; ++i) settled.Add(names[i], At(100 + i));
  for (const bool sealed : {false, true}) {
    if (sealed) settled.Seal();
    SCOPED_TRACE(sealed ? "sealed" : "unsealed");
    for (std::int64_t i = 0; i < 5; ++i) {
      const TMoment* found = settled.Find(names[i]);
      ASSERT_NE(found, nullptr) << names[i];
      EXPECT_EQ(found->Whole, 100 + i) << names[i];
    }
    for (const char* absent : {"", "su", "sub1", "z", "A"})
      EXPECT_EQ(settled.Find(absent), nullptr) << absent;
  }
}

// However wide the directory, the record stops growing: the subdirectories
// past the bound are not found, and are examined again instead.
TEST(SettledTimesTest, KeepsNoMoreThanItsBound) {
  SettledTimes settled;
  for (std::size_t i = 0; i <= SettledTimes::kMost; ++i) settled.Add("d" + std::to_string(i), At(7));
  settled.Seal();
  EXPECT_NE(settled.Find("d" + std::to_string(SettledTimes::kMost - 1)), nullptr);
  EXPECT_EQ(settled.Find("d" + std::to_string(SettledTimes::kMost)), nullptr);
}

}  // namespace
}  // namespace velmaron
