// A reporter that keeps what it is told, to tell it to another reporter
// later, in the same order: a directory settled on a worker thread is
// reported only when the walk's output reaches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/reporter.h"

namespace velmaron {

class RecordedEvents : public Reporter {
 public:
  void Entering(const std::string& path) override;
  void Set(const std::string& path) override;
  void Kept(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Failed(const std::string& path, const std::string& reason) override;
  void Listed(const std::string& time, const std::string& path, bool unchanged) override;
  // What is kept is told later, to a reporter that decides then.
  bool Stopped() const override { return false; }

  // Takes over what other has kept, leaving it what this one had.
  void Swap(RecordedEvents& other) { events_.swap(other.events_); }
  // Tells everything kept to out, in order, and forgets it.
  void ReplayTo(Reporter& out);

 private:
  enum class Kind : std::uint8_t { Entering, Set, Kept, Failed, Listed };
  struct Event {
    Kind kind;
    std::string path;
    std::string text;  // the reason, or the listed time
    std::uint32_t code = 0;
    bool unchanged = false;
  };
  std::vector<Event> events_;
};

}  // namespace velmaron
