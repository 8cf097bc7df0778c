// What the walk has to say about each directory, told to one listener: the
// front end picks the printer (the run's lines, the listing, a progress line),
// and the engine never writes a byte itself. Each fact is told once.
#pragma once

#include <cstdint>
#include <string>

#include "time/moment.h"

namespace velmaron {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Work on path begins (its subdirectories come first).
  virtual void Entering(const std::string& path) = 0;
  // path has its new time (in a listing: would have it). unchanged: whether it
  // had that very instant already; asked only where ListsEachDirectory.
  virtual void Set(const std::string& path, const TMoment& time, bool unchanged) = 0;
  // path keeps its time: code is the system's error number, reason its words.
  virtual void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) = 0;
  // path could not be opened, or not all of its subdirectories searched; the
  // run has failed, but standard output passes over it.
  virtual void Unreachable(const std::string& path, const std::string& reason) = 0;
  // Whether each directory set gets a line, showing whether it had its time
  // already. The run prints nothing for one that is set, and spends no
  // request on reading a time it is about to replace.
  virtual bool ListsEachDirectory() const { return false; }
  // Whether the walk is to end now: nobody reads what it would say.
  virtual bool Stopped() const = 0;
};

}  // namespace velmaron
