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
// below. Nothing in the walk recurses any more (a level costs no stack); the
// sizes were chosen when it did, and the address-space limits measured in
// the README stand on them.
constexpr std::size_t kWalkStackBytes = std::size_t{64} << 20;
constexpr std::size_t kLeastWalkStackBytes = std::size_t{8} << 20;

// The walk on the real disk, or, for a listing, on previews of it that write
// nothing.
void Walk(ProgramHost& host, const Options& options, const std::optional<TMoment>& given, Reporter& out) {
  std::optional<PreviewDisk> preview;
  if (options.ListOnly) preview.emplace(host.Disk);
  DiskInterface& disk = preview ? static_cast<DiskInterface&>(*preview) : host.Disk;
  if (!options.Recurse) {
    TouchDirectory(disk, out, options.DirectoryArg, false, options.UseNewest, given);
    return;
  }
  // Only a walk of the tree asks how many threads suit it: the platform may
  // time a few answers of the disk to tell.
  const std::size_t jobs = options.Jobs ? *options.Jobs : host.Disk.WalkThreads();
  const WorkerDiskMaker workerDisk = [&](std::size_t workers) -> std::unique_ptr<DiskInterface> {
    auto real = host.Disk.WorkerDisk(options.DirectoryArg, workers);
    if (!real || !options.ListOnly) return real;
    return PreviewDisk::Owning(std::move(real));
  };
  TouchTreeInParallel(disk, workerDisk, jobs, out, options.DirectoryArg, options.UseNewest, given);
}

}  // namespace

void WalkWithPrinter(ProgramHost& host, const Options& options, const std::optional<TMoment>& given,
                     Diagnostics& diagnostics) {
  RunPrinter run(host.Con, diagnostics);
  ListPrinter list(host.Con, diagnostics, host.Settings);
  Reporter& printer = options.ListOnly ? static_cast<Reporter&>(list) : run;
  std::optional<ProgressLine> progress;
  if (host.Progress.Write && !options.Quiet) progress.emplace(printer, host.Progress);
  Reporter& out = progress ? static_cast<Reporter&>(*progress) : printer;
  if (options.OneFileSystem) host.Disk.StayOnFileSystem();
  const std::uint32_t noStack =
      RunWithStack(kWalkStackBytes, kLeastWalkStackBytes, [&] { Walk(host, options, given, out); });
  if (noStack != 0) {
    diagnostics.Report(options.DirectoryArg, "no stack for the walk: " + host.Disk.ErrorText(noStack));
  }
}

}  // namespace velmaron
