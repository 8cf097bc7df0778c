#include "engine/walk_order.h"

namespace velmaron {
namespace {

// Labels lie below 2^kLabelBits, so that a stretch's end never overflows.
constexpr unsigned kLabelBits = 62;
constexpr std::uint64_t kLabelEnd = std::uint64_t{1} << kLabelBits;
// Places after the last are this far apart, so that a chain of directories,
// each placed after the last, runs out of room only after 2^30 levels.
constexpr std::uint64_t kStepAtEnd = std::uint64_t{1} << 32;

// Whether `count` places may share a stretch of 2^bits labels: at most
// 2^bits * (3/4)^bits of them, so a wider stretch must be sparser, and one
// is spread out the more seldom the more places it holds.
bool SparseEnough(std::size_t count, unsigned bits) {
  if (bits >= kLabelBits) return true;
  long double room = static_cast<long double>(std::uint64_t{1} << bits);
  for (unsigned i = 0; i < bits; ++i) room *= 0.75L;
  return static_cast<long double>(count) <= room;
}

// Labels `step` apart from `label` on, for the places from `from` to `to`.
void Relabel(OrderPlace* from, const OrderPlace* to, std::uint64_t label, std::uint64_t step) {
  for (OrderPlace* on = from;; on = on->next, label += step) {
    on->label = label;
    if (on == to) return;
  }
}

// The new places from after->next to last, now in the list, have no labels
// yet: the smallest aligned stretch of labels around `after` that holds its
// labelled neighbours and them sparsely enough is labelled evenly. Each
// wider stretch counts on from where the narrower one stopped.
void Respread(OrderPlace& after, OrderPlace& last, std::size_t count) {
  OrderPlace* from = &after;
  OrderPlace* to = &last;
  std::size_t held = 1 + count;
  for (unsigned bits = 1;; ++bits) {
    const std::uint64_t size = std::uint64_t{1} << bits;
    const std::uint64_t low = bits >= kLabelBits ? 0 : after.label & ~(size - 1);
    const std::uint64_t high = low + (size - 1);
    while (from->prev != nullptr && from->prev->label >= low) {
      from = from->prev;
      ++held;
    }
    while (to->next != nullptr && to->next->label <= high) {
      to = to->next;
      ++held;
    }
    if (held < size && SparseEnough(held, bits)) return Relabel(from, to, low, size / held);
  }
}

}  // namespace

void WalkOrder::PlaceAfter(OrderPlace& after, OrderPlace& first, std::size_t count) {
  if (count == 0) return;
  OrderPlace* const next = after.next;
  first.prev = &after;
  OrderPlace* last = &first;
  for (; last->next != nullptr; last = last->next) last->next->prev = last;
  after.next = &first;
  last->next = next;
  if (next != nullptr) next->prev = last;
  const std::uint64_t end = next != nullptr ? next->label : kLabelEnd;
  std::uint64_t step = (end - after.label) / (count + 1);
  if (next == nullptr && step > kStepAtEnd) step = kStepAtEnd;
  if (step == 0) return Respread(after, *last, count);
  Relabel(&first, last, after.label + step, step);
}

void WalkOrder::Remove(OrderPlace& place) {
  if (place.prev != nullptr) place.prev->next = place.next;
  if (place.next != nullptr) place.next->prev = place.prev;
  place.prev = place.next = nullptr;
}

}  // namespace velmaron
