#include "engine/recorded_events.h"

namespace velmaron {

void RecordedEvents::Entering(const std::string& path) { events_.push_back(Event{Kind::Entering, path, {}}); }

void RecordedEvents::Set(const std::string& path, const TMoment& time, bool unchanged) {
  events_.push_back(Event{Kind::Set, path, {}, 0, time, unchanged});
}

void RecordedEvents::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  events_.push_back(Event{Kind::NotSet, path, reason, code});
}

void RecordedEvents::Unreachable(const std::string& path, const std::string& reason) {
  events_.push_back(Event{Kind::Unreachable, path, reason});
}

void RecordedEvents::ReplayTo(Reporter& out) {
  for (const Event& event : events_) {
    switch (event.kind) {
      case Kind::Entering: out.Entering(event.path); break;
      case Kind::Set: out.Set(event.path, event.time, event.unchanged); break;
      case Kind::NotSet: out.NotSet(event.path, event.code, event.reason); break;
      case Kind::Unreachable: out.Unreachable(event.path, event.reason); break;
    }
  }
  events_.clear();
  events_.shrink_to_fit();
}

}  // namespace velmaron
