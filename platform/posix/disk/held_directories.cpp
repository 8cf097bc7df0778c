#include "platform/posix/disk/held_directories.h"

#include <fcntl.h>
#include <unistd.h>

namespace velmaron {

HeldDirectories::Held::~Held() { close(fd); }

void HeldDirectories::Keep(const HeldKey& key, int fd, dev_t dev, ino_t ino,
                           std::shared_ptr<const Listing> listing) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (held_.size() >= most_ || held_.count(key) != 0) return;
  // The same open description: no request to the file system, and nobody
  // reads a listing through two of its copies at once (a directory's listing
  // is read where it is searched, and again only where it is set).
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  held_.emplace(key, std::make_shared<const Held>(copy, dev, ino, std::move(listing)));
}

std::shared_ptr<const HeldDirectories::Held> HeldDirectories::Find(const HeldKey& key) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = held_.find(key);
  return found == held_.end() ? nullptr : found->second;
}

void HeldDirectories::Forget(const HeldKey& key) {
  std::shared_ptr<const Held> gone;  // closed outside the lock
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = held_.find(key);
  if (found == held_.end()) return;
  gone = std::move(found->second);
  held_.erase(found);
}

}  // namespace velmaron
