// One run of the walk as the program makes it ("Error N" lines on standard
// output, reasons on standard error), with both recorded.
#pragma once

#include <optional>
#include <string>

#include "platform/disk_interface.h"
#include "support/recorded_errors.h"
#include "support/recording_console.h"
#include "time/moment.h"

namespace velmaron::testing {

struct RecordedRun {
  void Touch(DiskInterface& disk, const std::string& dir, bool recurse, bool newest,
             const std::optional<TMoment>& stamp);

  RecordingConsole console;
  RecordedErrors errors;
};

}  // namespace velmaron::testing
