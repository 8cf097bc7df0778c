// A reporter that keeps what it is told, to tell it to another reporter
// later, in the same order: a directory settled on a worker thread is
// reported only when the walk's output reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/reporter.h"

namespace velmaron {

class RecordedEvents : public Reporter {
 public:
  // listsEachDirectory: what the reporter it is replayed to answers; live:
  // the reporter told of each setting at once (Replacing), never later.
  explicit RecordedEvents(bool listsEachDirectory = false, Reporter* live = nullptr)
      : listsEachDirectory_(listsEachDirectory), live_(live) {}

  void Entering(const std::string& path) override;
  void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) override;
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Unreachable(const std::string& path, const std::string& reason) override;
  bool ListsEachDirectory() const override { return listsEachDirectory_; }
  bool KeepsReplaced() const override { return live_ != nullptr && live_->KeepsReplaced(); }
  std::string Replacing(const std::string& path, const DirectoryState& before, const TMoment& time) override {
    return live_ != nullptr ? live_->Replacing(path, before, time) : std::string();
  }
  // The walk that records asks its own reporter whether to stop.
  bool Stopped() const override { return false; }

  // Takes over what other has kept, leaving it what this one had.
  void Swap(RecordedEvents& other) {
    events_.swap(other.events_);
    std::swap(bytes_, other.bytes_);
  }
  // The memory what is kept takes, about: a walk whose output stands still
  // stops settling once its directories' reports hold too much.
  std::size_t Bytes() const { return bytes_; }
  // Tells everything kept to out, in order, and forgets it.
  void ReplayTo(Reporter& out);

 private:
  enum class Kind : std::uint8_t { Entering, Set, NotSet, Unreachable };
  struct Event {
    Kind kind;
    std::string path;
    std::string reason;
    std::uint32_t code = 0;
    TMoment time{};
    bool unchanged = false;
    TMoment before{};
  };
  void Keep(Event&& event);

  std::vector<Event> events_;
  std::size_t bytes_ = 0;
  bool listsEachDirectory_;
  Reporter* live_;
};

}  // namespace velmaron
