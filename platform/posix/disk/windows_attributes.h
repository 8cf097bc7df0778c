// Windows marks files hidden or system with attribute bits, not by their
// names. NTFS, FAT and SMB shares keep those bits when mounted on a POSIX
// system too, and each file system hands them out in its own way; there an
// entry is hidden by its bits as well as by a leading dot. On every other file
// system nothing is asked, so an entry costs no more than before.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmaron {

// Where a file system keeps an entry's Windows attribute word.
enum class AttributeSource : std::uint8_t {
  None,        // ext4, xfs, btrfs, tmpfs and every other POSIX file system
  NtfsKernel,  // the kernel's ntfs3: xattr system.ntfs_attrib, in the CPU's byte order
  NtfsFuse,    // ntfs-3g: xattr system.ntfs_attrib_be, big-endian
  Fat,         // msdos, vfat, exFAT: FAT_IOCTL_GET_ATTRIBUTES on the open entry
  Smb,         // the cifs client: xattr user.cifs.dosattrib, in the CPU's byte order
};

// Where a file system of this type (statfs's f_type) may keep the word. Only
// a likely place: not every FUSE file system is ntfs-3g, not every exFAT
// driver knows the FAT ioctl, and a share may refuse, so the first entry's
// answer confirms it or rules it out.
AttributeSource SourceOf(std::uint32_t fileSystemType);

// Whether a FUSE mount of this type (as MountTypeOf names it) may be ntfs-3g:
// "fuseblk" for a disk, plain "fuse" for an image (ntfs-3g names no subtype
// there), or a subtype that says ntfs. sshfs, rclone and nearly every other
// FUSE program name themselves ("fuse.sshfs") and keep no Windows attributes;
// asking them would cost a round trip per entry on a share. An unknown type
// is asked, and the first answer decides.
bool MayBeNtfs3g(const std::optional<std::string>& mountType);

// The faHidden and faSysFile bits of a file system's answer: the bytes its
// xattr or ioctl wrote. Nothing when the answer is no attribute word.
std::optional<std::uint32_t> DecodeAttributes(AttributeSource source, std::span<const unsigned char> answer);

// Looks up each file system's type once, through the first of its directories
// that is listed; then asks about entries only where that type keeps the bits.
// A copy shares what has been found out with the original (the disks of a
// walk's threads): each file system is still looked up and ruled in or out
// once, by its first answer, whichever thread asks.
class WindowsAttributes {
 public:
  // The faHidden and faSysFile bits of `name` in the directory open as dirFd
  // (its device dev, its path dirPath). 0 where the file system keeps no such
  // bits or the entry cannot be asked; a name with a leading dot is hidden
  // anyway and is not asked about.
  std::uint32_t Of(int dirFd, dev_t dev, const std::string& dirPath, const char* name) {
    // Inline, a plain file system costs a comparison per entry.
    if (plainDevice_ == dev) return 0;
    return Query(dirFd, dev, dirPath, name);
  }

 private:
  struct Device {
    dev_t dev = 0;
    AttributeSource source = AttributeSource::None;
    bool confirmed = false;  // an entry has answered
  };
  struct Devices {
    std::mutex mutex;
    std::vector<Device> known;
  };
  std::uint32_t Query(int dirFd, dev_t dev, const std::string& dirPath, const char* name);
  Device& DeviceOf(int dirFd, dev_t dev);
  int Ask(AttributeSource source, int dirFd, const std::string& dirPath, const char* name,
          std::span<unsigned char> answer);
  std::optional<std::uint32_t> AskAndDecode(AttributeSource source, int dirFd, const std::string& dirPath,
                                            const char* name, int* size);

  std::shared_ptr<Devices> devices_ = std::make_shared<Devices>();
  std::optional<dev_t> plainDevice_;  // the last one found to keep no Windows attributes
  int procFds_ = -1;                  // whether /proc/self/fd reaches our descriptors; -1 not yet known
};

}  // namespace velmaron
