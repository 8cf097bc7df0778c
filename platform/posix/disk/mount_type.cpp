#include "platform/posix/disk/mount_type.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace velmaron {
namespace {

// A line reads "36 25 0:40 / /mnt rw,nosuid shared:1 - fuse.sshfs host:/ rw":
// the device is the third field, the type the first after the lone "-" that
// ends the optional fields, then the source and the file system's options.
// Paths are escaped (\040), so spaces only separate. The fields after the "-".
std::optional<std::vector<std::string>> FieldsAfterDash(std::istream& mountinfo, dev_t dev) {
  const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  std::string line;
  while (std::getline(mountinfo, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, field;
    if (!(fields >> id >> parent >> device) || device != wanted) continue;
    while (fields >> field && field != "-") {
    }
    if (field != "-") continue;
    std::vector<std::string> after;
    while (fields >> field) after.push_back(field);
    if (!after.empty()) return after;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> MountTypeIn(std::istream& mountinfo, dev_t dev) {
  const auto fields = FieldsAfterDash(mountinfo, dev);
  if (!fields) return std::nullopt;
  return fields->front();
}

std::optional<std::string> SuperOptionsIn(std::istream& mountinfo, dev_t dev) {
  const auto fields = FieldsAfterDash(mountinfo, dev);
  if (!fields || fields->size() < 3) return std::nullopt;
  return (*fields)[2];
}

bool IsFuseMountType(std::string_view type) {
  return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.") || type.starts_with("fuseblk.");
}

std::optional<std::string> MountTypeOf(dev_t dev) {
  std::ifstream mountinfo("/proc/self/mountinfo");
  if (!mountinfo) return std::nullopt;
  return MountTypeIn(mountinfo, dev);
}
std::optional<std::string> SuperOptionsOf(dev_t dev) {
  std::ifstream mountinfo("/proc/self/mountinfo");
  if (!mountinfo) return std::nullopt;
  return SuperOptionsIn(mountinfo, dev);
}

}  // namespace velmaron
