/*
 * Collects, for the directory named to the latest Start, its oldest and newest nonzero dates and,
 * for each date shown at two instants, the earliest and latest instant seen; other directories get
 * nothing.
 */
#include "platform/posix/entry_instants.h"

#include <algorithm>

namespace velmaron {

void EntryInstants::Start(const std::string& dir) {
  dir_ = dir;
  searched_ = true;
  oldest_ = 0;
  newest_ = 0;
  repeated_.clear();
}

void EntryInstants::Note(const std::string& dir, const LocalDosReading& reading) {
  if (!searched_ || dir != dir_ || reading.Date == 0) return;
  // A zero oldest_ means no date yet, since zero dates return early.
  oldest_ = oldest_ == 0 ? reading.Date : std::min(oldest_, reading.Date);
  newest_ = std::max(newest_, reading.Date);
  if (!reading.Repeated) return;
  const auto [pair, added] = repeated_.try_emplace(reading.Date, Pair{reading.Instant, reading.Instant});
  if (added) return;
  pair->second.Earlier = std::min(pair->second.Earlier, reading.Instant);
  pair->second.Later = std::max(pair->second.Later, reading.Instant);
}

std::optional<std::time_t> EntryInstants::InstantOf(const std::string& dir, TDosDate date) const {
  if (!searched_ || dir != dir_) return std::nullopt;
  const auto found = repeated_.find(date);
  if (found == repeated_.end()) return std::nullopt;
  // A date that is both oldest and newest takes the earlier instant.
  const bool onlyNewest = date == newest_ && date != oldest_;
  return onlyNewest ? found->second.Later : found->second.Earlier;
}

}  // namespace velmaron
