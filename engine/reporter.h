// What the walk has to say about each directory, told to one listener: the
// front end picks the printer (the run's lines, the listing, a progress line),
// and the engine never writes a byte itself.
#pragma once

#include <cstdint>
#include <string>

namespace velmaron {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Work on path begins (its subdirectories come first).
  virtual void Entering(const std::string& path) = 0;
  // path has its new time.
  virtual void Set(const std::string& path) = 0;
  // path keeps its time: code is the system's error number, reason its words.
  virtual void Kept(const std::string& path, std::uint32_t code, const std::string& reason) = 0;
  // path could not be opened, or not all of its subdirectories searched; the
  // run has failed, but standard output passes over it.
  virtual void Failed(const std::string& path, const std::string& reason) = 0;
  // A listing line: the time path would get, in the settings' words, and
  // whether it has exactly that time already.
  virtual void Listed(const std::string& time, const std::string& path, bool unchanged) = 0;
  // Whether the walk is to end now: nobody reads what it would say.
  virtual bool Stopped() const = 0;
};

}  // namespace velmaron
