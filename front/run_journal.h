// The journal of a run that sets times: made, its head written, before
// anything is set, and ended with the run's status.
#pragma once

#include <memory>
#include <string>

#include "front/options.h"
#include "front/run_program.h"
#include "journal/journal_writer.h"
#include "platform/console/diagnostics.h"

namespace velmaron {

struct RunJournal {
  std::unique_ptr<JournalWriter> Writer;
  std::string Path;
};

// What opening the journal came to: a journal to write, none asked for or
// none to be had (said once on standard error, the run goes on), or one
// asked for that cannot be written (reported: the run sets nothing).
enum class JournalOpened { Writing, NotKept, Failed };

// The journal of a run begun at start, on the tree named `tree`: FILE for
// --journal FILE, else a new one in the state folder, the oldest beyond the
// bound removed first. A listing and --no-journal keep none.
JournalOpened OpenRunJournal(ProgramHost& host, const Options& options, const std::string& tree,
                             const TInstant& start, const DiskInterface& disk, Diagnostics& diagnostics,
                             RunJournal& journal);

// Writes the end and syncs the journal to the disk; a failure is reported.
void EndRunJournal(ProgramHost& host, RunJournal& journal, int status, const DiskInterface& disk,
                   Diagnostics& diagnostics);

// What is said of a journal that cannot be written, wherever that happens.
std::string JournalFailure(const std::string& journalPath, const std::string& reason);

}  // namespace velmaron
