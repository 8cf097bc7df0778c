// What the walk has to say about each directory, told to one listener: the
// front end picks the printer (the run's lines, the listing, a progress line),
// and the engine never writes a byte itself. Each fact is told once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/disk_interface.h"
#include "time/moment.h"

namespace velmaron {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Work on path begins (its subdirectories come first).
  virtual void Entering(const std::string& path) = 0;
  // path has its new time (in a listing: would have it). unchanged: whether it
  // had that very instant already, before: the time it held (no date where
  // it lies outside 1980..2107 or was not read); both asked only where
  // ListsEachDirectory.
  virtual void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) = 0;
  // path keeps its time: code is the system's error number, reason its words.
  virtual void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) = 0;
  // path could not be opened, or not all of its subdirectories searched; the
  // run has failed, but standard output passes over it.
  virtual void Unreachable(const std::string& path, const std::string& reason) = 0;
  // Whether each directory set gets a line, showing whether it had its time
  // already. The run prints nothing for one that is set, and spends no
  // request on reading a time it is about to replace.
  virtual bool ListsEachDirectory() const { return false; }
  // Whether each setting is told to Replacing first, with what it replaces.
  virtual bool KeepsReplaced() const { return false; }
  // path is about to be given time; before is what it holds now. Told on the
  // thread that sets it, before the setting, and never held back: a record
  // of what is replaced must exist before it is replaced. Empty when it was
  // kept; else why not, and the walk ends there, setting nothing more.
  virtual std::string Replacing(const std::string& path, const DirectoryState& before, const TMoment& time) {
    (void)path;
    (void)before;
    (void)time;
    return {};
  }
  // Whether the walk is to end now: nobody reads what it would say.
  virtual bool Stopped() const = 0;
};

}  // namespace velmaron
