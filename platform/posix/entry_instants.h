// The instants behind a directory's entry times where a local time stands for
// two instants (the hour repeated when summer time ends). The engine hands back
// only the local date it chose; this gives that date back the instant of the
// entry it came from.
#pragma once

#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "platform/posix/local_time.h"

namespace velmaron {

class EntryInstants {
 public:
  // A new search of dir's entry times: what the previous one noted is dropped,
  // so no directory ever gets an instant that belongs to another.
  void Start(const std::string& dir);
  // An entry the search handed out, with its time.
  void Note(const std::string& dir, const LocalDosReading& reading);
  // The instant of dir's entry showing `date`, when that date occurs twice.
  // Two entries an hour apart can show the same local time; the engine picks
  // the oldest or the newest local date, so the date that is only the oldest
  // gets the earlier instant, the date that is only the newest the later one,
  // and a date that is both (every entry shows it) the earlier one.
  std::optional<std::time_t> InstantOf(const std::string& dir, TDosDate date) const;

 private:
  struct Pair {
    std::time_t Earlier;
    std::time_t Later;
  };
  std::string dir_;
  bool searched_ = false;
  TDosDate oldest_ = 0;
  TDosDate newest_ = 0;
  std::map<TDosDate, Pair> repeated_;
};

}  // namespace velmaron
