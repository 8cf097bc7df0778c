#include "platform/posix/disk/setting_foresight.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/disk_interface.h"

namespace velmaron {
namespace {

// Local file systems whose setattr holds to the kernel's rule: the owner or
// CAP_FOWNER, and the immutable and append-only flags.
constexpr std::string_view kKernelRuled[] = {"ext2",     "ext3",   "ext4",     "xfs",     "btrfs",
                                             "tmpfs",    "ramfs",  "f2fs",     "overlay", "jfs",
                                             "reiserfs", "nilfs2", "bcachefs", "zfs"};

std::optional<FatKind> FatKindNamed(std::string_view type) {
  if (type == "msdos" || type == "vfat") return FatKind::Fat;
  if (type == "exfat") return FatKind::ExFat;
  return std::nullopt;
}

bool HoldsOwnerCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return true;  // unknown: never refuse on it
  return (data[CAP_FOWNER / 32].effective & (1U << (CAP_FOWNER % 32))) != 0;
}

// How far the kernel's own zone lies west of Greenwich, in minutes: the zone
// FAT reads its times in where the mount names none.
int KernelMinutesWest() {
  timeval now{};
  struct timezone zone {};
  return gettimeofday(&now, &zone) == 0 ? zone.tz_minuteswest : 0;
}

}  // namespace

// The process never changes its user while it runs, and its file-system user
// is its effective one.
SettingRights SettingRights::OfProcess() { return SettingRights{geteuid(), HoldsOwnerCapability()}; }

bool OwnerRuleIsTheKernels(std::string_view type) {
  for (const std::string_view ruled : kKernelRuled) {
    if (ruled == type) return true;
  }
  return false;
}

// The kernel holds all it needs of the directory: nothing is asked of its file
// system (on a share, a request), and the mount's facts come from the table.
int SettingForesight::RefusalOf(int fd, std::time_t seconds) {
  struct statx sx;
  constexpr unsigned kWanted = STATX_UID | STATX_MNT_ID;
  if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kWanted, &sx) != 0 ||
      (sx.stx_mask & kWanted) != kWanted)
    return 0;
  const MountFacts* mount = mounts_.Find(sx.stx_mnt_id);
  if (mount == nullptr) return 0;
  if (mount->ReadOnly) return EROFS;
  if (OwnerRuleIsTheKernels(mount->Type)) {
    constexpr std::uint64_t kUnchangeable = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if ((sx.stx_attributes & sx.stx_attributes_mask & kUnchangeable) != 0) return EPERM;
    if (!rights_) rights_ = SettingRights::OfProcess();
    if (sx.stx_uid != rights_->FsUid && !rights_->AnyOwner) return EPERM;
  }
  if (const std::optional<FatKind> kind = FatKindNamed(mount->Type)) {
    // FAT's range was set at mount, in the offset of its options or else the kernel's zone.
    const std::int64_t behind =
        *kind == FatKind::Fat ? FatSecondsBehindUtc(mount->SuperOptions, KernelMinutesWest()) : 0;
    if (!HeldTimesOf(*kind, behind).Holds(seconds)) return static_cast<int>(kTimeNotKept);
  }
  return 0;
}

}  // namespace velmaron
