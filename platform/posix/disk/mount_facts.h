// What the mount table says of one mount, found by its mount ID (statx's
// stx_mnt_id): its type, whether it is read-only, and the file system's own
// options. Read from the table rather than asked of the file system, which on
// a share would cost a request for each directory.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>

namespace velmaron {

struct MountFacts {
  std::string Type;          // "ext4", "vfat", "fuse.sshfs"
  std::string SuperOptions;  // the file system's: "rw,fmask=0022,tz=UTC"
  bool ReadOnly = false;     // the mount or its file system
};

// The facts of the mount `mountId` in a table in the form of
// /proc/self/mountinfo; nothing when no line is for it.
std::optional<MountFacts> MountFactsIn(std::istream& mountinfo, std::uint64_t mountId);

// The same from this process's own table, each mount read once.
class MountTable {
 public:
  const MountFacts* Find(std::uint64_t mountId);

 private:
  std::map<std::uint64_t, std::optional<MountFacts>> known_;
};

}  // namespace velmaron
