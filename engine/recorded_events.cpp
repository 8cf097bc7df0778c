/*
 * Turns each reporter call into an Event in one vector and keeps a rough byte count; ReplayTo
 * later makes the same calls on another reporter, in order, and then empties the record.
 */
#include "engine/recorded_events.h"

namespace velmaron {

void RecordedEvents::Entering(const std::string& path) { Keep(Event{Kind::Entering, path, {}}); }

void RecordedEvents::Set(const std::string& path, const TMoment& time, bool unchanged,
                         const TMoment& before) {
  Keep(Event{Kind::Set, path, {}, 0, time, unchanged, before});
}

void RecordedEvents::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  Keep(Event{Kind::NotSet, path, reason, code});
}

void RecordedEvents::Unreachable(const std::string& path, const std::string& reason) {
  Keep(Event{Kind::Unreachable, path, reason});
}

void RecordedEvents::Keep(Event&& event) {
  // Only an estimate: sizeof(Event) plus the two strings' lengths, so a 20-character path with no
  // reason adds sizeof(Event) + 20.
  bytes_ += sizeof(Event) + event.path.size() + event.reason.size();
  events_.push_back(std::move(event));
}

void RecordedEvents::ReplayTo(Reporter& out) {
  for (const Event& event : events_) {
    switch (event.kind) {
      case Kind::Entering: out.Entering(event.path); break;
      case Kind::Set: out.Set(event.path, event.time, event.unchanged, event.before); break;
      case Kind::NotSet: out.NotSet(event.path, event.code, event.reason); break;
      case Kind::Unreachable: out.Unreachable(event.path, event.reason); break;
    }
  }
  events_.clear();
  // Asks the vector to release its memory as well, so a directory already replayed holds nothing
  // while the walk goes on.
  events_.shrink_to_fit();
  bytes_ = 0;
}

}  // namespace velmaron
