#include "engine/recorded_events.h"

namespace velmaron {

void RecordedEvents::Entering(const std::string& path) { events_.push_back(Event{Kind::Entering, path, {}}); }

void RecordedEvents::Set(const std::string& path) { events_.push_back(Event{Kind::Set, path, {}}); }

void RecordedEvents::Kept(const std::string& path, std::uint32_t code, const std::string& reason) {
  events_.push_back(Event{Kind::Kept, path, reason, code});
}

void RecordedEvents::Failed(const std::string& path, const std::string& reason) {
  events_.push_back(Event{Kind::Failed, path, reason});
}

void RecordedEvents::Listed(const std::string& time, const std::string& path, bool unchanged) {
  events_.push_back(Event{Kind::Listed, path, time, 0, unchanged});
}

void RecordedEvents::ReplayTo(Reporter& out) {
  for (const Event& event : events_) {
    switch (event.kind) {
      case Kind::Entering: out.Entering(event.path); break;
      case Kind::Set: out.Set(event.path); break;
      case Kind::Kept: out.Kept(event.path, event.code, event.text); break;
      case Kind::Failed: out.Failed(event.path, event.text); break;
      case Kind::Listed: out.Listed(event.text, event.path, event.unchanged); break;
    }
  }
  events_.clear();
  events_.shrink_to_fit();
}

}  // namespace velmaron
