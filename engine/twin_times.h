// Where each directory's time comes from when a twin tree gives it: the
// directory at the same place below another one. What that tree is, and how
// it is reached, is the front end's; the walk only asks.
#pragma once

#include <cstdint>
#include <string>

#include "time/moment.h"

namespace velmaron {

class TwinTimes {
 public:
  // 0 and the last-write time of the twin of dir (a path of the walk), else
  // the error that kept it: a directory with no twin keeps its time. Asked
  // from any of the walk's threads.
  virtual std::uint32_t TimeOf(const std::string& dir, TMoment& time) const = 0;

 protected:
  ~TwinTimes() = default;
};

}  // namespace velmaron
