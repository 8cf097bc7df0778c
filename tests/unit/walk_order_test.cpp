#include "engine/walk_order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace velmaron {
namespace {

// Places in a list, and the order they ought to be in, kept the slow way.
struct Ordered {
  std::vector<std::unique_ptr<OrderPlace>> owned;
  std::vector<OrderPlace*> expected;  // in order

  Ordered() {
    owned.push_back(std::make_unique<OrderPlace>());
    expected.push_back(owned.back().get());
  }

  // `count` new places right after the place at `at` in the order.
  void PlaceAfter(std::size_t at, std::size_t count) {
    std::vector<OrderPlace*> made;
    for (std::size_t i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<OrderPlace>());
      made.push_back(owned.back().get());
      if (i > 0) made[i - 1]->next = made[i];
    }
    WalkOrder::PlaceAfter(*expected[at], *made.front(), count);
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at) + 1, made.begin(), made.end());
  }

  void Remove(std::size_t at) {
    WalkOrder::Remove(*expected[at]);
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // The list runs as expected and its labels rise along it.
  void Check() const {
    const OrderPlace* on = expected.front();
    for (std::size_t i = 0; i < expected.size(); ++i, on = on->next) {
      ASSERT_EQ(on, expected[i]) << "at " << i;
      if (i > 0) {
        ASSERT_TRUE(PlacedBefore(*expected[i - 1], *on)) << "at " << i;
      }
    }
    EXPECT_EQ(on, nullptr);
  }
};

struct Pattern {
  const char* name;
  std::size_t steps;
  // The place at which a step puts new places, and how many, given the order so far.
  std::function<void(Ordered&, std::mt19937&, std::size_t step)> step;
};

// Shapes that run labels out between two neighbours again and again: always
// right after the first place (a chain whose first subdirectory is always
// searched first, a comb), always at the end (a chain), wide directories, and
// places taken out as the output passes them.
TEST(WalkOrderTest, KeepsTheOrderOfEveryPlacementPattern) {
  const std::vector<Pattern> patterns = {
      {"after the first", 3000, [](Ordered& o, std::mt19937&, std::size_t) { o.PlaceAfter(0, 1); }},
      {"at the end", 3000,
       [](Ordered& o, std::mt19937&, std::size_t) { o.PlaceAfter(o.expected.size() - 1, 1); }},
      {"comb, side first", 3000,
       [](Ordered& o, std::mt19937&, std::size_t step) { o.PlaceAfter(step == 0 ? 0 : 2 * step - 1, 2); }},
      {"wide", 200,
       [](Ordered& o, std::mt19937& r, std::size_t) {
         o.PlaceAfter(r() % o.expected.size(), 1 + r() % 500);
       }},
      {"random, passed over", 5000,
       [](Ordered& o, std::mt19937& r, std::size_t) {
         if (o.expected.size() > 2 && r() % 3 == 0) return o.Remove(1 + r() % (o.expected.size() - 1));
         o.PlaceAfter(r() % o.expected.size(), 1 + r() % 3);
       }},
  };
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    Ordered ordered;
    std::mt19937 random(7);
    for (std::size_t step = 0; step < pattern.steps; ++step) {
      pattern.step(ordered, random, step);
      if (step % 97 == 0 || step + 1 == pattern.steps) {
        ordered.Check();
        if (testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace velmaron
