#include "front/walk.h"

#include <memory>
#include <utility>

#include "engine/parallel_walk.h"
#include "engine/preview_disk.h"
#include "engine/touch.h"
#include "front/printers.h"
#include "platform/run_with_stack.h"

namespace velmaron {
namespace {

// The walk gets a stack of its own, whatever the limit the process was
// started with, as large as can be had but never smaller than the least
// below. A level of the tree costs the walk no stack, so far less would do;
// the sizes stay as they were chosen when it recursed, since the
// address-space limits measured in the README stand on them.
constexpr std::size_t kWalkStackBytes = std::size_t{64} << 20;
constexpr std::size_t kLeastWalkStackBytes = std::size_t{8} << 20;

// The walk on the named tree's disks, or, for a listing, on previews of them
// that write nothing.
void Walk(NamedTree& tree, const Options& options, const std::optional<TMoment>& given, Reporter& out) {
  const auto previewed = [&](std::unique_ptr<DiskInterface> real) -> std::unique_ptr<DiskInterface> {
    if (!real || !options.ListOnly) return real;
    return PreviewDisk::Owning(std::move(real));
  };
  std::optional<PreviewDisk> preview;
  if (options.ListOnly) preview.emplace(tree.Disk());
  DiskInterface& disk = preview ? static_cast<DiskInterface&>(*preview) : tree.Disk();
  if (!options.Recurse) {
    TouchDirectory(disk, out, options.DirectoryArg, false, options.UseNewest, given);
    return;
  }
  // Only a walk of the tree asks how many threads suit it: the platform may
  // time a few answers of the disk to tell.
  const std::size_t jobs = options.Jobs ? *options.Jobs : tree.WalkThreads();
  const WorkerDiskMaker workerDisk = [&](std::size_t workers) { return previewed(tree.WorkerDisk(workers)); };
  TouchTreeInParallel(disk, workerDisk, jobs, out, options.DirectoryArg, options.UseNewest, given);
}

}  // namespace

void WalkWithPrinter(ProgramHost& host, NamedTree& tree, const Options& options,
                     const std::optional<TMoment>& given, Diagnostics& diagnostics) {
  RunPrinter run(host.Con, diagnostics);
  ListPrinter list(host.Con, diagnostics, host.Settings);
  Reporter& printer = options.ListOnly ? static_cast<Reporter&>(list) : run;
  std::optional<ProgressLine> progress;
  if (host.Progress.Write && !options.Quiet) progress.emplace(printer, host.Progress);
  Reporter& out = progress ? static_cast<Reporter&>(*progress) : printer;
  if (options.OneFileSystem) tree.StayOnFileSystem();
  const std::uint32_t noStack =
      RunWithStack(kWalkStackBytes, kLeastWalkStackBytes, [&] { Walk(tree, options, given, out); });
  if (noStack != 0) {
    diagnostics.Report(options.DirectoryArg, "no stack for the walk: " + tree.Disk().ErrorText(noStack));
  }
}

}  // namespace velmaron
