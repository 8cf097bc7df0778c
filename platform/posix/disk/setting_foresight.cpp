#include "platform/posix/disk/setting_foresight.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/disk_interface.h"
#include "platform/posix/disk/mount_type.h"

namespace velmaron {
namespace {

// The kernel's mark that statfs filled f_flags (ST_VALID, which the C
// library does not name).
constexpr unsigned long kFlagsValid = 0x0020;

// Local file systems whose setattr holds to the kernel's rule: the owner or
// CAP_FOWNER, and the immutable and append-only flags.
constexpr std::initializer_list<std::int64_t> kKernelRuled = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // f2fs
    0x794C7630,  // overlayfs
    0x3153464A,  // jfs
    0x52654973,  // reiserfs
    0x3434,      // nilfs2
    0xCA451A4E,  // bcachefs
    0x2FC12FC1,  // zfs
};

// The immutable or append-only flag refuses any setting, even root's; a
// file system without flags answers the query with an error, and says nothing.
bool Unchangeable(int fd) {
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return false;
  return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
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

bool OwnerRuleIsTheKernels(std::int64_t magic) {
  for (const std::int64_t ruled : kKernelRuled) {
    if (ruled == magic) return true;
  }
  return false;
}

int SettingForesight::RefusalOf(int fd, std::time_t seconds) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return 0;
  if ((static_cast<unsigned long>(fs.f_flags) & kFlagsValid) != 0 && (fs.f_flags & ST_RDONLY) != 0) return EROFS;
  const auto magic = static_cast<std::int64_t>(fs.f_type);
  struct stat st;
  if (fstat(fd, &st) != 0) return 0;
  if (OwnerRuleIsTheKernels(magic)) {
    if (Unchangeable(fd)) return EPERM;
    if (!rights_) rights_ = SettingRights::OfProcess();
    if (st.st_uid != rights_->FsUid && !rights_->AnyOwner) return EPERM;
  }
  const HeldTimes* held = FatTimesOf(st.st_dev, magic);
  if (held != nullptr && !held->Holds(seconds)) return static_cast<int>(kTimeNotKept);
  return 0;
}

const HeldTimes* SettingForesight::FatTimesOf(dev_t dev, std::int64_t magic) {
  const std::optional<FatKind> kind = FatKindOf(magic);
  if (!kind) return nullptr;
  auto found = fatTimes_.find(dev);
  if (found == fatTimes_.end()) {
    // FAT's range was set at mount, in the offset of the mount's options or
    // the kernel's zone; without the mount table it is not told.
    std::optional<HeldTimes> held;
    if (*kind == FatKind::ExFat) {
      held = HeldTimesOf(*kind, 0);
    } else if (const std::optional<std::string> options = SuperOptionsOf(dev)) {
      held = HeldTimesOf(*kind, FatSecondsBehindUtc(*options, KernelMinutesWest()));
    }
    found = fatTimes_.emplace(dev, held).first;
  }
  return found->second ? &*found->second : nullptr;
}

}  // namespace velmaron
