// The disks of a walk's worker threads: each reaches its directories from the
// named one as it was opened once, and all of them together keep to the
// descriptors there are.
#include <algorithm>
#include <cstdint>

#include "platform/posix/free_descriptors.h"
#include "platform/posix/posix_disk.h"

namespace velmaron {

std::unique_ptr<DiskInterface> PosixDisk::WorkerDisk(const std::string& root, std::size_t workers) const {
  const DirectoryWindow::Level* named = window_.Named();
  if (named == nullptr || named->path != root) return nullptr;
  const std::size_t free = FreeDescriptors();
  const std::size_t share = free == SIZE_MAX ? SIZE_MAX : free / (workers + 1);
  if (share < DirectoryWindow::kReservedDescriptors + 2) return nullptr;
  auto disk = std::make_unique<PosixDisk>(window_.MaxOpenLevels());
  if (!disk->window_.HoldAs(*named, share)) return nullptr;
  disk->stayOnFileSystem_ = stayOnFileSystem_;
  disk->windowsAttributes_ = windowsAttributes_;
  disk->statPool_ = sharedStatPool_.lock();
  if (!disk->statPool_) {
    disk->statPool_ = std::make_shared<EntryStatPool>(workers);
    sharedStatPool_ = disk->statPool_;
  }
  return disk;
}

}  // namespace velmaron
