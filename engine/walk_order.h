// The order in which the sequential walk reaches the directories found so
// far, kept as numbers that compare in one step: a directory's label is less
// than those of the directories after it. A list of the directories in that
// order holds the labels apart; a directory's subdirectories go in right
// after it, since it is searched before any of them is known. Labels run out
// between two neighbours now and then, and a stretch around them is spread
// out again, the shortest aligned stretch that is sparse enough (a list
// labelling whose stretches thin out as they widen): amortised, a placement
// costs the logarithm of the number of directories, whatever the shape of the
// tree, where walking up from two directories to compare them costs the depth.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmaron {

// A place in the order; a WalkNode holds one.
struct OrderPlace {
  OrderPlace* prev = nullptr;  // the place before it in the list, if any
  OrderPlace* next = nullptr;  // the place after it in the list, if any
  std::uint64_t label = 0;     // less than every later place's
};

// Whether a comes before b.
inline bool PlacedBefore(const OrderPlace& a, const OrderPlace& b) { return a.label < b.label; }

class WalkOrder {
 public:
  // Puts the `count` places linked from `first` on by their `next` (not yet
  // in the list, the last one's `next` empty) right after `after`.
  static void PlaceAfter(OrderPlace& after, OrderPlace& first, std::size_t count);
  // Takes a place out of the list; the others keep their order.
  static void Remove(OrderPlace& place);
};

}  // namespace velmaron
