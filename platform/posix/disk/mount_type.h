// The type a file system is mounted with, as the mount table names it:
// "ext4", "fuseblk", "fuse.sshfs". statfs tells only that a mount is FUSE;
// the name tells which program serves it.
#pragma once

#include <sys/types.h>

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace velmaron {

// The type of the mount of device `dev` in a table in the form of
// /proc/self/mountinfo; nothing when no line is for that device.
std::optional<std::string> MountTypeIn(std::istream& mountinfo, dev_t dev);

// Whether a mount type is FUSE's: "fuse" and "fuseblk", alone or with the
// serving program's name after a dot.
bool IsFuseMountType(std::string_view type);

// The same from this process's own mount table; nothing when it cannot be read.
std::optional<std::string> MountTypeOf(dev_t dev);

}  // namespace velmaron
