// Standard error as the program uses it: one line for every failure, naming
// the path and saying what happened, so that standard output can keep its own
// terse texts and a script can still tell a failed run from a good one.
#pragma once

#include <functional>
#include <string_view>

#include "text/escaped_name.h"

namespace velmaron {

class Diagnostics {
 public:
  // Writes one line; the sink adds the platform's line end.
  using Sink = std::function<void(std::string_view line)>;
  explicit Diagnostics(Sink sink);

  // "velmaron: <path>: <reason>", the path escaped as EscapedName does, so
  // that a name can neither split the line nor reach the terminal as a
  // control sequence; every report counts as a failure of the run.
  void Report(std::string_view path, std::string_view reason);
  bool AnyFailure() const { return failures_ > 0; }

 private:
  Sink sink_;
  int failures_ = 0;
};

}  // namespace velmaron
