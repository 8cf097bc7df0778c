#include "platform/posix/disk/mount_facts.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace velmaron {
namespace {

bool HasOption(std::string_view options, std::string_view wanted) {
  while (true) {
    const std::size_t comma = options.find(',');
    if (options.substr(0, comma) == wanted) return true;
    if (comma == std::string_view::npos) return false;
    options.remove_prefix(comma + 1);
  }
}

}  // namespace

// A line reads "36 25 0:40 / /mnt ro,nosuid shared:1 - vfat /dev/sdb1 rw,tz=UTC":
// the mount ID first, the mount's options sixth, optional fields up to a lone
// "-", then the type, the source and the file system's options. Paths are
// escaped (\040), so spaces only separate.
std::optional<MountFacts> MountFactsIn(std::istream& mountinfo, std::uint64_t mountId) {
  const std::string wanted = std::to_string(mountId);
  std::string line;
  while (std::getline(mountinfo, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, mountOptions, field, source;
    if (!(fields >> id) || id != wanted) continue;
    if (!(fields >> parent >> device >> root >> point >> mountOptions)) continue;
    while (fields >> field && field != "-") {
    }
    MountFacts facts;
    if (field != "-" || !(fields >> facts.Type >> source >> facts.SuperOptions)) continue;
    facts.ReadOnly = HasOption(mountOptions, "ro") || HasOption(facts.SuperOptions, "ro");
    return facts;
  }
  return std::nullopt;
}

const MountFacts* MountTable::Find(std::uint64_t mountId) {
  auto found = known_.find(mountId);
  if (found == known_.end()) {
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::optional<MountFacts> facts;
    if (mountinfo) facts = MountFactsIn(mountinfo, mountId);
    found = known_.emplace(mountId, std::move(facts)).first;
  }
  return found->second ? &*found->second : nullptr;
}

}  // namespace velmaron
