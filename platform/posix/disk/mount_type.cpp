#include "platform/posix/disk/mount_type.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace velmaron {

// A line reads "36 25 0:40 / /mnt rw,nosuid shared:1 - fuse.sshfs host:/ rw":
// the device is the third field, the type the first after the lone "-" that
// ends the optional fields. Paths are escaped (\040), so spaces only separate.
std::optional<std::string> MountTypeIn(std::istream& mountinfo, dev_t dev) {
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(mountinfo, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, field;
    if (!(fields >> id >> parent >> device) || device != wanted) continue;
    while (fields >> field && field != "-") {
    }
    if (field == "-" && fields >> field) return field;
  }
  return std::nullopt;
}

bool IsFuseMountType(std::string_view type) {
  return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type.starts_with("fuseblk.");
}

std::optional<std::string> MountTypeOf(dev_t dev) {
  std::ifstream mountinfo("/proc/self/mountinfo");
  if (!mountinfo) return std::nullopt;
  return MountTypeIn(mountinfo, dev);
}

}  // namespace velmaron
