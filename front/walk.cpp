#include "front/walk.h"

#include <memory>
#include <utility>

#include "engine/leaving_out_disk.h"
#include "engine/parallel_walk.h"
#include "engine/preview_disk.h"
#include "engine/touch.h"
#include "front/journal_reporter.h"
#include "front/printers.h"
#include "front/record_printer.h"
#include "front/reference_tree.h"
#include "platform/run_with_stack.h"
#include "text/name_pattern.h"

namespace velmaron {
namespace {

// The walk gets a stack of its own, whatever the limit the process was
// started with, as large as can be had but never smaller than the least
// below. A level of the tree costs the walk no stack, so far less would do;
// the sizes stay as they were chosen when it recursed, since the
// address-space limits measured in the README stand on them.
constexpr std::size_t kWalkStackBytes = std::size_t{64} << 20;
constexpr std::size_t kLeastWalkStackBytes = std::size_t{8} << 20;

// The names --exclude leaves out: any that one of the patterns matches.
NameTest LeftOutNames(const Options& options, bool ignoreCase) {
  std::vector<NamePattern> patterns;
  for (const std::string& pattern : options.Excluded) patterns.emplace_back(pattern, ignoreCase);
  return [patterns = std::move(patterns)](std::string_view name) {
    for (const NamePattern& pattern : patterns) {
      if (pattern.Matches(name)) return true;
    }
    return false;
  };
}

// The walk on the named tree's disks, or, for a listing, on previews of them
// that write nothing; where names are left out, each listing leaves them out.
void Walk(ProgramHost& host, NamedTree& tree, const Options& options, const std::optional<TMoment>& given,
          Reporter& out, const TwinTimes* twins) {
  const NameTest leftOut = LeftOutNames(options, host.NamesIgnoreCase);
  const bool leaving = !options.Excluded.empty();
  const auto wrapped = [&](std::unique_ptr<DiskInterface> real) -> std::unique_ptr<DiskInterface> {
    if (real && leaving) real = LeavingOutDisk::Owning(std::move(real), leftOut);
    if (real && options.ListOnly) real = PreviewDisk::Owning(std::move(real));
    return real;
  };
  std::optional<LeavingOutDisk> leavingDisk;
  if (leaving) leavingDisk.emplace(tree.Disk(), leftOut);
  DiskInterface& source = leavingDisk ? static_cast<DiskInterface&>(*leavingDisk) : tree.Disk();
  std::optional<PreviewDisk> preview;
  if (options.ListOnly) preview.emplace(source);
  DiskInterface& disk = preview ? static_cast<DiskInterface&>(*preview) : source;
  if (!options.Recurse) {
    TouchDirectory(disk, out, options.DirectoryArg, false, options.UseNewest, given, twins);
    return;
  }
  // Only a walk of the tree asks how many threads suit it: the platform may
  // time a few answers of the disk to tell.
  const std::size_t jobs = options.Jobs ? *options.Jobs : tree.WalkThreads();
  const WorkerDiskMaker workerDisk = [&](std::size_t workers) { return wrapped(tree.WorkerDisk(workers)); };
  TouchTreeInParallel(disk, workerDisk, jobs, out, options.DirectoryArg, options.UseNewest, given, twins);
}

}  // namespace

void WalkWithPrinter(ProgramHost& host, NamedTree& tree, const Options& options,
                     const std::optional<TMoment>& given, Diagnostics& diagnostics,
                     const RunJournal& journal) {
  RunPrinter run(host.Con, diagnostics);
  ListPrinter list(host.Con, diagnostics, host.Settings);
  // -0 alone asks for records too: a NUL ends no line of the listing.
  const ListFormat format =
      options.NullEnded && options.Format == ListFormat::Plain ? ListFormat::Iso : options.Format;
  RecordPrinter records(host.Con, diagnostics, format, options.NullEnded);
  Reporter* printer = &run;
  if (options.ListOnly) printer = format == ListFormat::Plain ? static_cast<Reporter*>(&list) : &records;
  std::optional<ProgressLine> progress;
  if (host.Progress.Write && !options.Quiet) progress.emplace(*printer, host.Progress);
  Reporter& shown = progress ? static_cast<Reporter&>(*progress) : *printer;
  std::optional<JournalReporter> journaled;
  if (journal.Writer) journaled.emplace(shown, *journal.Writer, journal.Path, tree.Disk());
  Reporter& out = journaled ? static_cast<Reporter&>(*journaled) : shown;
  if (options.OneFileSystem) tree.StayOnFileSystem();
  // The twin tree is opened once, before the walk, and only read.
  std::optional<ReferenceTree> twins;
  if (options.Reference)
    twins.emplace(options.DirectoryArg, *options.Reference, host.OpenNamed(*options.Reference));
  const std::uint32_t noStack = RunWithStack(kWalkStackBytes, kLeastWalkStackBytes, [&] {
    Walk(host, tree, options, given, out, twins ? &*twins : nullptr);
  });
  if (noStack != 0) {
    diagnostics.Report(options.DirectoryArg, "no stack for the walk: " + tree.Disk().ErrorText(noStack));
  }
}

}  // namespace velmaron
