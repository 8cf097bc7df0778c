// The subdirectories a walk has just set, with the time each holds now: their
// parent takes them at that time rather than examining them again, which on a
// share costs a request for each. The rule is the walk's alone: the disk is
// only told that these names' times are known.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/disk_interface.h"
#include "time/moment.h"

namespace velmaron {

// Kept as one sorted array rather than a hash table, and only for the first
// kMost subdirectories of a directory: those beyond are examined again, so a
// directory of a million subdirectories costs at most about a MiB here.
class SettledTimes final : public KnownTimes {
 public:
  static constexpr std::size_t kMost = 8192;

  void Add(std::string name, const TMoment& moment) {
    if (times_.size() == kMost) return;
    times_.emplace_back(std::move(name), moment);
    sorted_ = times_.size() < 2;
  }
  // Once every subdirectory is added, before the first Find.
  void Seal() {
    if (sorted_) return;
    std::sort(times_.begin(), times_.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
    sorted_ = true;
  }
  // The time `name` was set to, null when it is not one of them.
  const TMoment* Find(std::string_view name) const {
    if (!sorted_) {
      const auto found =
          std::find_if(times_.begin(), times_.end(), [&](const Entry& e) { return e.first == name; });
      return found != times_.end() ? &found->second : nullptr;
    }
    const auto found = std::lower_bound(times_.begin(), times_.end(), name,
                                        [](const Entry& e, std::string_view key) { return e.first < key; });
    return found != times_.end() && found->first == name ? &found->second : nullptr;
  }
  bool Contains(std::string_view name) const override { return Find(name) != nullptr; }

 private:
  using Entry = std::pair<std::string, TMoment>;
  std::vector<Entry> times_;
  bool sorted_ = true;
};

}  // namespace velmaron
