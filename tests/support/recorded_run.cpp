/*
 * Runs TouchDirectory once with a printer that writes to the recorded console and the recorded
 * diagnostics, so tests can check both.
 */
#include "support/recorded_run.h"

#include "engine/touch.h"
#include "front/printers.h"

namespace velmaron::testing {

void RecordedRun::Touch(DiskInterface& disk, const std::string& dir, bool recurse, bool newest,
                        const std::optional<TMoment>& stamp) {
  // The printer joins the two recordings: its output goes to console and its reasons to
  // errors.diagnostics, which appends each line to errors.lines.
  RunPrinter printer(console, errors.diagnostics);
  TouchDirectory(disk, printer, dir, recurse, newest, stamp);
}

}  // namespace velmaron::testing
