/*
 * Takes back the settings a journal recorded, and lists the stored journals. RunUndo picks the
 * journal, reads its head, opens the tree the run was named on, opens a journal of its own so the
 * undo is itself recorded, and wraps the disk in a PreviewDisk under /L. GiveBackAll then reads
 * the records in order, maps each path onto that tree, and Undoing::GiveBack checks the
 * directory's identity and current time before Restore writes the old time back, recording the
 * reverse setting first. ListJournals prints one summary line for each stored journal.
 */
#include "front/undo.h"

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "engine/preview_disk.h"
#include "engine/walk_limit.h"
#include "front/printers.h"
#include "front/record_printer.h"
#include "front/run_journal.h"
#include "journal/journal_reader.h"
#include "journal/journal_store.h"
#include "platform/journal_file.h"
#include "text/escaped_name.h"

namespace velmaron {
namespace {

// The journal --undo takes back: the one named, else the newest on record.
std::optional<std::string> JournalToUndo(ProgramHost& host, const Options& options,
                                         Diagnostics& diagnostics) {
  // Under --undo the directory argument names the journal file.
  if (!options.DirectoryArg.empty()) return options.DirectoryArg;
  const std::optional<std::string> folder = host.StateFolder ? host.StateFolder() : std::nullopt;
  if (!folder) {
    diagnostics.Report("--undo", std::string("no state folder: neither ") + kStateFolderVariables +
                                     " names one; name the journal to undo");
    return std::nullopt;
  }
  const std::vector<std::string> journals = StoredJournals(*folder);
  if (journals.empty()) {
    diagnostics.Report(*folder, "no run on record to undo");
    return std::nullopt;
  }
  return journals.front();
}

// The directory the journaled run was named on, as a path that needs no
// working folder.
std::string TreeOf(const JournalHead& head) {
  // An empty folder leaves the tree as recorded, so it is found from the current working folder;
  // otherwise a relative tree "photos" under folder "/home/a" becomes "/home/a/photos".
  if (head.Folder.empty()) return head.Tree;
  return PathText(NativePath(head.Folder) / NativePath(head.Tree));
}

class Undoing {
 public:
  Undoing(ProgramHost& host, DiskInterface& disk, Reporter& out, JournalWriter* journal,
          std::string journalPath)
      : host_(host), disk_(disk), out_(out), journal_(journal), journalPath_(std::move(journalPath)) {}

  void GiveBack(const std::string& path, const JournalRecord& record);

 private:
  void Restore(const std::string& path, OpenedDirectory& opened, const DirectoryState& now,
               const JournalRecord& record);

  ProgramHost& host_;
  DiskInterface& disk_;
  Reporter& out_;
  // Null when the undo keeps no journal, as under /L.
  JournalWriter* journal_;
  const std::string journalPath_;
};

void Undoing::GiveBack(const std::string& path, const JournalRecord& record) {
  out_.Entering(path);
  std::unique_ptr<OpenedDirectory> opened;
  DirectoryState now;
  std::uint32_t error = disk_.Open(path, opened);
  if (error == 0) error = opened->ReadState(now);
  // The checks go in order: unreachable, another directory, already at the old time, changed
  // since, and only then restored. With Old 100 and New 200, a time of 100 is reported unchanged,
  // 200 is restored to 100, and 150 is left alone.
  if (error != 0) {
    out_.Unreachable(path, disk_.ErrorText(error) + "; its time is not given back");
  } else if (now.Identity != record.Identity) {
    out_.Unreachable(path, "another directory stands there now; left alone");
  } else if (now.LastWrite.Exact == record.Old) {
    // The setting was never made (a run killed before it), or undone already.
    out_.Set(path, now.LastWrite, true, now.LastWrite);
  } else if (now.LastWrite.Exact != record.New) {
    out_.Unreachable(path, "its time was changed after that run; left alone");
  } else {
    Restore(path, *opened, now, record);
  }
}

void Undoing::Restore(const std::string& path, OpenedDirectory& opened, const DirectoryState& now,
                      const JournalRecord& record) {
  if (journal_ != nullptr) {
    // The reverse setting (now's time as old, the journal's old time as new) is recorded before
    // the time changes, so an undo of this undo finds it; a record that cannot be written stops
    // the whole undo through WalkLimitReached.
    if (const std::uint32_t error =
            journal_->Record(path, JournalRecord{now.Identity, now.LastWrite.Exact, record.Old}))
      throw WalkLimitReached(path,
                             JournalFailure(journalPath_, disk_.ErrorText(error)) + "; nothing more is set");
  }
  // A restore that fails is reported for this directory alone and the undo goes on.
  if (const std::uint32_t error = opened.RestoreLastWriteTime(record.Old); error != 0) {
    out_.NotSet(path, error, disk_.ErrorText(error) + "; time kept");
    return;
  }
  out_.Set(path, host_.Moments.OfInstant(record.Old), false, now.LastWrite);
}

// The path a record names on the undo's disk: the run's own with the
// directory it was named on made one that needs no working folder.
bool DiskPath(const JournalHead& head, const std::string& tree, const std::string& recorded,
              std::string& path) {
  // The recorded path must begin with the head's tree, which is then swapped for the undo's tree:
  // with tree "photos" made "/home/a/photos", "photos/2019" becomes "/home/a/photos/2019".
  if (recorded.compare(0, head.Tree.size(), head.Tree) != 0) return false;
  path.assign(tree);
  path.append(recorded, head.Tree.size(), std::string::npos);
  return true;
}

// Every record of the journal given back in turn; false at a line that is
// none of a journal's, reported.
bool GiveBackAll(JournalReader& reader, const JournalHead& head, const std::string& tree, Undoing& undoing,
                 const std::string& file, Diagnostics& diagnostics) {
  std::string path;
  for (;;) {
    // No item means a line the reader could not take or a failed read; it is reported and the loop
    // stops, while Finished ends it with true.
    const std::optional<JournalReader::Item> item = reader.Next();
    if (!item) {
      diagnostics.Report(file, reader.Error());
      return false;
    }
    if (std::holds_alternative<JournalReader::Finished>(*item)) return true;
    const auto* record = std::get_if<JournalRecord>(&*item);
    // Items that are neither records nor the end are passed over.
    if (record == nullptr) continue;
    if (!DiskPath(head, tree, reader.Path(), path)) {
      diagnostics.Report(file,
                         "a path outside the directory the run was named on: " + EscapedName(reader.Path()));
      // A path outside the tree is reported and the following records are still given back.
      continue;
    }
    undoing.GiveBack(path, *record);
  }
}

// The undo's printer: the run's, or the listing's with /L.
struct UndoPrinters {
  // All three printers are built and chosen points at one. Records take Iso when the format is
  // Plain, so /L with -0 alone writes ISO records; the plain listing is kept for /L with neither.
  UndoPrinters(ProgramHost& host, const Options& options, Diagnostics& diagnostics)
      : run(host.Con, diagnostics),
        list(host.Con, diagnostics, host.Settings),
        records(host.Con, diagnostics, options.Format == ListFormat::Plain ? ListFormat::Iso : options.Format,
                options.NullEnded) {
    chosen = &run;
    if (options.ListOnly)
      chosen = options.Format == ListFormat::Plain && !options.NullEnded ? static_cast<Reporter*>(&list)
                                                                         : &records;
  }
  RunPrinter run;
  ListPrinter list;
  RecordPrinter records;
  Reporter* chosen;
};

}  // namespace

int RunUndo(ProgramHost& host, const Options& options, Diagnostics& diagnostics) {
  const std::optional<std::string> file = JournalToUndo(host, options, diagnostics);
  if (!file) return kExitFailed;
  std::ifstream in(NativePath(*file), std::ios::binary);
  JournalReader reader(in);
  // The head is read only from a file that opened.
  const std::optional<JournalHead> head = in ? reader.ReadHead() : std::nullopt;
  if (!head) {
    diagnostics.Report(*file, in ? reader.Error() : "the journal cannot be read");
    return kExitFailed;
  }
  const std::string tree = TreeOf(*head);
  // The tree is reached as the run reached it: opened once, no link followed.
  const std::unique_ptr<NamedTree> named = host.OpenNamed(tree);
  RunJournal journal;
  // A listing keeps no journal, since OpenRunJournal answers NotKept under /L.
  if (OpenRunJournal(host, options, tree, host.Clock().Exact, named->Disk(), diagnostics, journal) ==
      JournalOpened::Failed)
    return kExitFailed;
  std::optional<PreviewDisk> preview;
  // Under /L the give-backs go to a PreviewDisk over the tree's disk.
  if (options.ListOnly) preview.emplace(named->Disk());
  DiskInterface& disk = preview ? static_cast<DiskInterface&>(*preview) : named->Disk();
  UndoPrinters printers(host, options, diagnostics);
  Undoing undoing(host, disk, *printers.chosen, journal.Writer.get(), journal.Path);
  try {
    GiveBackAll(reader, *head, tree, undoing, *file, diagnostics);
  } catch (const WalkLimitReached& stop) {
    diagnostics.Report(stop.Path(), stop.Reason());
  }
  const int status = diagnostics.AnyFailure() ? kExitFailed : kExitDone;
  // The journal is ended on the tree's own disk, not the preview.
  EndRunJournal(host, journal, status, named->Disk(), diagnostics);
  // The status is taken again because ending the journal can report a failure of its own.
  return diagnostics.AnyFailure() ? kExitFailed : status;
}

int ListJournals(ProgramHost& host, Diagnostics& diagnostics) {
  const std::optional<std::string> folder = host.StateFolder ? host.StateFolder() : std::nullopt;
  if (!folder) {
    diagnostics.Report("--journal-list",
                       std::string("no state folder: neither ") + kStateFolderVariables + " names one");
    return kExitFailed;
  }
  for (const std::string& path : StoredJournals(*folder)) {
    std::ifstream in(NativePath(path), std::ios::binary);
    const JournalSummary run = SummaryOf(in);
    // A journal that cannot be summed up is reported and the listing goes on; the run then exits
    // with kExitFailed.
    if (!run.Head) {
      diagnostics.Report(path, run.Error.empty() ? "the journal cannot be read" : run.Error);
      continue;
    }
    // Each line gives the start in UTC, "exit N" or "no end" for a run that wrote no end, the
    // count of settings, the escaped path and each escaped word of the command line.
    std::string line = UtcText(run.Head->Start);
    line += run.End ? "  exit " + std::to_string(run.End->Status) : std::string("  no end");
    line += "  " + std::to_string(run.Settings) + "  " + EscapedName(path) + " ";
    for (const std::string& word : run.Head->CommandLine) line += " " + EscapedName(word);
    host.Con.Write(line);
    host.Con.EndLine();
  }
  return diagnostics.AnyFailure() ? kExitFailed : kExitDone;
}

}  // namespace velmaron
