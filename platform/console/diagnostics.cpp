/*
 * Formats each failure as one "velmaron: " line with the escaped path and reason, counts it, and
 * hands it to the sink when one is set.
 */
#include "platform/console/diagnostics.h"

#include <string>
#include <utility>

namespace velmaron {

Diagnostics::Diagnostics(Sink sink) : sink_(std::move(sink)) {}

void Diagnostics::Report(std::string_view path, std::string_view reason) {
  ++failures_;
  std::string line = "velmaron: ";
  line += EscapedName(path);
  line += ": ";
  line += reason;
  if (sink_) sink_(line);
}

}  // namespace velmaron
