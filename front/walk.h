// The walk with its printer: the run's or the listing's, with the progress
// line in front of it when standard error is a terminal, on one thread or
// several, on a stack of its own.
#pragma once

#include <optional>

#include "front/options.h"
#include "front/run_journal.h"
#include "front/run_program.h"
#include "platform/console/diagnostics.h"
#include "platform/disk_interface.h"
#include "time/moment.h"

namespace velmaron {

// The walk of the named tree. given: the moment for every directory; none
// when each one's entries decide. journal: where each setting is written
// first; no writer when the run keeps none.
void WalkWithPrinter(ProgramHost& host, NamedTree& tree, const Options& options,
                     const std::optional<TMoment>& given, Diagnostics& diagnostics,
                     const RunJournal& journal);

}  // namespace velmaron
