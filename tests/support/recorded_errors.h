// Standard error for tests: the lines the program would write, kept in order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console/diagnostics.h"

namespace velmaron::testing {

struct RecordedErrors {
  RecordedErrors() = default;
  RecordedErrors(const RecordedErrors&) = delete;
  RecordedErrors& operator=(const RecordedErrors&) = delete;

  std::vector<std::string> lines;
  Diagnostics diagnostics{[this](std::string_view line) { lines.emplace_back(line); }};
};

}  // namespace velmaron::testing
