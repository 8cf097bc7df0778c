// The disks of a walk's worker threads: each reaches its directories from the
// named one as it was opened once, and all of them together keep to the
// descriptors there are.
#include <algorithm>
#include <cstdint>

#include "platform/posix/disk/directory_lister.h"
#include "platform/posix/disk/disk.h"
#include "platform/posix/disk/free_descriptors.h"

namespace velmaron {
namespace {

// Beyond this many, directories held open only cost the kernel memory: the
// walk reaches the directories near the output first, and those are held.
constexpr std::size_t kMostHeld = 1024;

}  // namespace

std::unique_ptr<PosixDisk> PosixDisk::WorkerDisk(std::size_t workers) {
  if (lister_.Named() == nullptr) return nullptr;
  // A quarter of the descriptors free hold the directories found and not yet
  // set; the workers share the rest.
  const std::size_t free = FreeDescriptors();
  const std::size_t forHeld = free == SIZE_MAX ? kMostHeld : std::min(free / 4, kMostHeld);
  const std::size_t share = free == SIZE_MAX ? SIZE_MAX : (free - forHeld) / (workers + 1);
  if (share < DirectoryWindow::kReservedDescriptors + 2) return nullptr;
  auto disk = std::make_unique<PosixDisk>(lister_.MaxOpenLevels());
  if (!disk->lister_.StartAsWorkerOf(lister_, share, workers, forHeld)) return nullptr;
  return disk;
}

bool DirectoryLister::StartAsWorkerOf(DirectoryLister& named, std::size_t share, std::size_t workers,
                                      std::size_t forHeld) {
  if (named.Named() == nullptr || !window_.HoldAs(*named.Named(), share)) return false;
  Shares shares = named.SharesFor(workers, forHeld);
  named.HandOverNamedListing(*shares.held);
  statPool_ = std::move(shares.statPool);
  held_ = std::move(shares.held);
  window_.ShareHeld(held_);
  stayOnFileSystem_ = named.stayOnFileSystem_;
  windowsAttributes_ = named.windowsAttributes_;
  return true;
}

// The shares of the walk whose workers are still about, else new ones.
DirectoryLister::Shares DirectoryLister::SharesFor(std::size_t workers, std::size_t forHeld) {
  Shares shares{handedStatPool_.lock(), handedHeld_.lock()};
  if (!shares.held) {
    shares.held = std::make_shared<HeldDirectories>(forHeld);
    handedHeld_ = shares.held;
  }
  if (!shares.statPool) {
    shares.statPool = std::make_shared<EntryStatPool>(workers);
    handedStatPool_ = shares.statPool;
  }
  return shares;
}

// The workers reach the named directory through copies of this lister's
// descriptor, which share its offset: it is listed here, once, from the
// start, and they take the listing from the hold. One that cannot be read
// now is read by the worker that searches it, which reports why.
void DirectoryLister::HandOverNamedListing(HeldDirectories& held) {
  const HeldKey key = window_.KeyOf(0);
  if (held.Find(key)) return;
  Level* named = window_.LocateLevel(0, window_.Named()->dev, window_.Named()->ino);
  if (named == nullptr || (!named->listing && ReadListing(*named, named->name) != 0)) return;
  held.Keep(key, named->fd, named->dev, named->ino, named->listing);
}

}  // namespace velmaron
