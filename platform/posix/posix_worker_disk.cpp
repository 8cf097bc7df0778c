// The disks of a walk's worker threads: each reaches its directories from the
// named one, and all of them together keep to the descriptors there are.
#include <algorithm>
#include <cstdint>

#include "platform/posix/free_descriptors.h"
#include "platform/posix/posix_disk.h"

namespace velmaron {

// A worker's directory may lie several levels below the one it worked in
// last: it is reached from their nearest common level (or the named
// directory), one level at a time and never through a link, exactly as the
// walk itself goes down.
PosixDisk::Level* PosixDisk::Descend(const std::string& path) {
  const std::string below = ChildPath(anchor_, "");
  if (path.compare(0, below.size(), below) != 0) return OpenRoot(path);
  if ((levels_.empty() || levels_[0].path != anchor_) && OpenRoot(anchor_) == nullptr) return nullptr;
  std::size_t depth = levels_.size() - 1;
  for (; depth > 0; --depth) {
    const std::string& base = levels_[depth].path;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') break;
  }
  PopTo(depth);
  Level* level = &levels_[depth];
  for (std::size_t start = (depth == 0 ? below.size() : level->path.size() + 1);;) {
    const std::size_t end = path.find('/', start);
    level = PushChild(levels_.size() - 1, path.substr(0, end));
    if (level == nullptr || end == std::string::npos) return level;
    start = end + 1;
  }
}

std::unique_ptr<DiskInterface> PosixDisk::WorkerDisk(const std::string& root, std::size_t workers) const {
  const std::size_t free = FreeDescriptors();
  const std::size_t share = free == SIZE_MAX ? SIZE_MAX : free / (workers + 1);
  if (share < kReservedDescriptors + 2) return nullptr;
  auto disk = std::make_unique<PosixDisk>(maxOpenLevels_);
  disk->anchor_ = root;
  disk->fixedWindow_ = std::min(maxOpenLevels_, share - kReservedDescriptors);
  disk->stayOnFileSystem_ = stayOnFileSystem_;
  disk->windowsAttributes_ = windowsAttributes_;
  return disk;
}

}  // namespace velmaron
