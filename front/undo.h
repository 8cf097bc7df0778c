// --undo [FILE]: the times a journaled run replaced are given back, to each
// directory that still is the one that run set and still holds the time it
// was given; any other is left alone and named on standard error. The undo
// keeps a journal of its own, so that it can be undone in turn; with /L it
// only lists what it would give back. --journal-list: the runs on record.
#pragma once

#include "front/options.h"
#include "front/run_program.h"
#include "platform/console/diagnostics.h"

namespace velmaron {

// The directory argument names the journal; none: the newest in the state
// folder. Returns the exit status.
int RunUndo(ProgramHost& host, const Options& options, Diagnostics& diagnostics);

// The runs on record in the state folder, newest first, one line each: its
// start (UTC), "exit N" or "no end" (a run killed, or still going), how
// many settings it records, the journal's path and the command line, two
// blanks between them. Returns the exit status.
int ListJournals(ProgramHost& host, Diagnostics& diagnostics);

}  // namespace velmaron
