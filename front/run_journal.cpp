/*
 * Makes the journal of a time-setting run and ends it. OpenRunJournal first decides whether a
 * journal is kept, then MadeFile either creates the file named by --journal or adds a new one to
 * the state folder, and the head (command line, working folder, tree, start) is written through a
 * JournalWriter stored in the caller's RunJournal. A set Writer is what marks a journal as being
 * written; a Failed opening leaves it empty. EndRunJournal writes the end with the run's status
 * and does nothing when no Writer was kept.
 */
#include "front/run_journal.h"

#include <filesystem>
#include <system_error>

#include "journal/journal_store.h"
#include "platform/journal_file.h"
#include "text/escaped_name.h"

namespace velmaron {
namespace {

// Where the run's relative paths start, for an undo run from anywhere; empty
// where it cannot be told (the working folder removed).
std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  // A folder that cannot be told leaves the head's folder empty, so the tree's recorded name is
  // all an undo has to go on.
  return error ? std::string() : PathText(here);
}

// The file the journal goes to: the one named, else a new one in the state
// folder. Null with the reason where it cannot be made.
std::unique_ptr<JournalFile> MadeFile(const std::string& folder, const Options& options,
                                      const TInstant& start, const DiskInterface& disk, std::string& path,
                                      std::string& reason) {
  std::uint32_t error = 0;
  std::unique_ptr<JournalFile> file;
  if (options.JournalPath) {
    path = *options.JournalPath;
    file = CreateJournalFile(path, error);
  } else {
    // Room is made under kJournalBound before the new journal is added to the folder.
    MakeRoom(folder, kJournalBound);
    JournalOpening opening = NewStoredJournal(folder, start);
    path = opening.path;
    file = std::move(opening.file);
    error = opening.error;
    reason = opening.reason;
  }
  // A reason given by the store is kept; only without one is the error code turned into text,
  // which is always the case for a named file.
  if (!file && reason.empty()) reason = disk.ErrorText(error);
  return file;
}

}  // namespace

std::string JournalFailure(const std::string& journalPath, const std::string& reason) {
  return "the journal " + EscapedName(journalPath) + " cannot be written: " + reason +
         " (--no-journal runs without one)";
}

JournalOpened OpenRunJournal(ProgramHost& host, const Options& options, const std::string& tree,
                             const TInstant& start, const DiskInterface& disk, Diagnostics& diagnostics,
                             RunJournal& journal) {
  // A StateFolder function that is not set, with no --journal, keeps no journal and says nothing.
  if (options.ListOnly || options.NoJournal || (!options.JournalPath && !host.StateFolder))
    return JournalOpened::NotKept;
  std::optional<std::string> folder;
  // The folder is asked for only when no file is named; a folder function that answers nothing is
  // said once and the run goes on without a journal.
  if (!options.JournalPath && !(folder = host.StateFolder())) {
    host.ErrorLine(std::string("velmaron: no journal is kept: neither ") + kStateFolderVariables +
                   " names a folder (--journal FILE keeps one)");
    return JournalOpened::NotKept;
  }
  std::string reason;
  std::unique_ptr<JournalFile> file =
      MadeFile(folder.value_or(""), options, start, disk, journal.Path, reason);
  if (file) {
    journal.Writer = std::make_unique<JournalWriter>(std::move(file));
    // Arguments lacks the program's name, so it is put first to record the whole command line.
    std::vector<std::string> commandLine{"velmaron"};
    commandLine.insert(commandLine.end(), host.Arguments.begin(), host.Arguments.end());
    if (const std::uint32_t error =
            journal.Writer->Begin(JournalHead{commandLine, WorkingFolder(), tree, start})) {
      reason = disk.ErrorText(error);
      // A head that cannot be written drops the writer, so the opening ends as Failed with this
      // reason.
      journal.Writer.reset();
    }
  }
  if (journal.Writer) return JournalOpened::Writing;
  diagnostics.Report(tree, JournalFailure(journal.Path, reason) + "; nothing was set");
  return JournalOpened::Failed;
}

void EndRunJournal(ProgramHost& host, RunJournal& journal, int status, const DiskInterface& disk,
                   Diagnostics& diagnostics) {
  if (!journal.Writer) return;
  // The end carries the clock's exact instant at this call and the run's status.
  if (const std::uint32_t error = journal.Writer->Finish(JournalEnd{host.Clock().Exact, status}))
    diagnostics.Report(journal.Path, "the journal cannot be synced to the disk: " + disk.ErrorText(error));
}

}  // namespace velmaron
