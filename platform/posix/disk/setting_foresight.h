// Whether the kernel would refuse to set a last-write time, told without
// writing, for the listing (/L). Each answer is one the setting itself gives
// in the same order: a read-only mount (EROFS) before an immutable or
// append-only file (EPERM), before a caller who is neither the owner nor holds
// CAP_FOWNER (EPERM), before a FAT time out of its range or off its grain,
// which the setting reads back (kTimeNotKept). Where the file system's own
// server or rules decide (NFS, SMB, FUSE, FAT's allow_utime), ownership and
// flags are not judged here: the run alone tells.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string_view>

#include "platform/posix/disk/fat_times.h"
#include "platform/posix/disk/mount_facts.h"

namespace velmaron {

// What the process may do to another's file: its file-system user and
// whether it holds CAP_FOWNER.
struct SettingRights {
  uid_t FsUid = 0;
  bool AnyOwner = false;
  static SettingRights OfProcess();
};

class SettingForesight {
 public:
  // 0, else the error a setting of the last-write time to `seconds` on what
  // fd is open on would get (never one the setting would not).
  int RefusalOf(int fd, std::time_t seconds);

 private:
  std::optional<SettingRights> rights_;
  MountTable mounts_;
};

// Whether a file system of this type leaves the owner's check to the
// kernel's common rule, so that a stat's owner says who may set a time.
bool OwnerRuleIsTheKernels(std::string_view type);

}  // namespace velmaron
