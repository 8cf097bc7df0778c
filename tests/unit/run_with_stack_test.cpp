/*
 * Checks that RunWithStack runs the work on a stack of the first size and halves a refused size
 * towards the second. It returns zero when it succeeds and nonzero when no stack can be had, and
 * lets the work's exceptions pass through.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/run_with_stack.h"

namespace velmaron {
namespace {

// No system maps a stack of half the address space.
constexpr std::size_t kImpossible = ~std::size_t{0} / 2;
constexpr std::size_t kModest = std::size_t{1} << 20;

TEST(RunWithStack, AStackRefusedAtItsLargestIsAskedForHalfAsBig) {
  bool ran = false;
  // Half the address space is refused, so only a halved request near kModest can succeed.
  EXPECT_EQ(RunWithStack(kImpossible, kModest, [&] { ran = true; }), 0u);
  EXPECT_TRUE(ran);
}

TEST(RunWithStack, WithNoStackToBeHadTheWorkNeverRuns) {
  bool ran = false;
  EXPECT_NE(RunWithStack(kImpossible, kImpossible, [&] { ran = true; }), 0u);
  EXPECT_FALSE(ran);
}

TEST(RunWithStack, AnExceptionOfTheWorkPassesOutToTheCaller) {
  EXPECT_THROW(RunWithStack(kModest, kModest, [] { throw std::runtime_error("walk failed"); }),
               std::runtime_error);
}

}  // namespace
}  // namespace velmaron
