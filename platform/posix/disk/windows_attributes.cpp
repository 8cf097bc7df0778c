#include "platform/posix/disk/windows_attributes.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/disk_interface.h"
#include "platform/posix/disk/hidden_name.h"
#include "platform/posix/disk/mount_type.h"

namespace velmaron {
namespace {

// The kernel's ntfs3 driver ("ntfs" in ASCII); linux/magic.h has no name for it.
constexpr std::uint32_t kNtfs3Magic = 0x7366746e;

// Windows, FAT and SMB number hidden and system as a search's attributes do.
constexpr std::uint32_t kHidingBits = faHidden | faSysFile;

std::uint32_t NativeWord(std::span<const unsigned char, 4> bytes) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data(), sizeof word);
  return word;
}

std::uint32_t BigEndianWord(std::span<const unsigned char, 4> bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
         std::uint32_t{bytes[3]};
}

const char* XattrName(AttributeSource source) {
  switch (source) {
    case AttributeSource::NtfsKernel: return "system.ntfs_attrib";
    case AttributeSource::NtfsFuse: return "system.ntfs_attrib_be";
    case AttributeSource::Smb: return "user.cifs.dosattrib";
    default: return nullptr;
  }
}

// Errors that speak for the whole file system (it has no such attribute, or
// not in this form), as against one entry that could not be asked (gone,
// not readable).
bool SaysNoAttributes(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == ENODATA || error == ENOSYS || error == ERANGE ||
         error == ENOTTY || error == EINVAL;
}

// An ioctl needs the entry open; nothing on FAT blocks or follows on open.
int AskFat(int dirFd, const char* name, std::span<unsigned char> answer) {
  const int fd = openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -errno;
  std::uint32_t word = 0;
  const int result = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &word);
  const int error = errno;
  close(fd);
  if (result != 0) return -error;
  std::memcpy(answer.data(), &word, sizeof word);
  return sizeof word;
}

}  // namespace

AttributeSource SourceOf(std::uint32_t fileSystemType) {
  switch (fileSystemType) {
    case kNtfs3Magic: return AttributeSource::NtfsKernel;
    case FUSE_SUPER_MAGIC: return AttributeSource::NtfsFuse;
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC: return AttributeSource::Fat;
    case SMB2_SUPER_MAGIC:
    case CIFS_SUPER_MAGIC: return AttributeSource::Smb;
    default: return AttributeSource::None;
  }
}

bool MayBeNtfs3g(const std::optional<std::string>& mountType) {
  if (!mountType) return true;
  if (!IsFuseMountType(*mountType)) return false;
  // No program named after the type, or one whose name says ntfs.
  const std::size_t dot = mountType->find('.');
  return dot == std::string::npos || mountType->find("ntfs", dot + 1) != std::string::npos;
}

std::optional<std::uint32_t> DecodeAttributes(AttributeSource source, std::span<const unsigned char> answer) {
  if (source == AttributeSource::None || answer.size() != 4) return std::nullopt;
  const std::span<const unsigned char, 4> word = answer.first<4>();
  const std::uint32_t attributes =
      source == AttributeSource::NtfsFuse ? BigEndianWord(word) : NativeWord(word);
  return attributes & kHidingBits;
}

std::uint32_t WindowsAttributes::Query(int dirFd, dev_t dev, const std::string& dirPath, const char* name) {
  if (IsHiddenByName(name)) return 0;
  std::unique_lock<std::mutex> lock(devices_->mutex);
  Device& device = DeviceOf(dirFd, dev);
  const AttributeSource source = device.source;
  if (source == AttributeSource::None) {
    plainDevice_ = dev;
    return 0;
  }
  int size = 0;
  if (device.confirmed) {
    // Ruled in for good: threads ask side by side.
    lock.unlock();
    return AskAndDecode(source, dirFd, dirPath, name, &size).value_or(0);
  }
  // The first answer decides for every thread, so it is awaited under the lock.
  const std::optional<std::uint32_t> bits = AskAndDecode(source, dirFd, dirPath, name, &size);
  if (bits) {
    device.confirmed = true;
  } else if (size >= 0 || SaysNoAttributes(-size)) {
    device.source = AttributeSource::None;
  }
  return bits.value_or(0);
}

std::optional<std::uint32_t> WindowsAttributes::AskAndDecode(AttributeSource source, int dirFd,
                                                             const std::string& dirPath, const char* name,
                                                             int* size) {
  std::array<unsigned char, 4> buffer{};
  *size = Ask(source, dirFd, dirPath, name, buffer);
  return *size >= 0 ? DecodeAttributes(source, std::span(buffer).first(*size)) : std::nullopt;
}

// Asked once per file system: a tree on one disk costs one fstatfs in all, and
// a FUSE mount one read of the mount table. Called under the lock.
WindowsAttributes::Device& WindowsAttributes::DeviceOf(int dirFd, dev_t dev) {
  for (Device& device : devices_->known) {
    if (device.dev == dev) return device;
  }
  struct statfs fs;
  AttributeSource source =
      fstatfs(dirFd, &fs) == 0 ? SourceOf(static_cast<std::uint32_t>(fs.f_type)) : AttributeSource::None;
  if (source == AttributeSource::NtfsFuse && !MayBeNtfs3g(MountTypeOf(dev))) source = AttributeSource::None;
  devices_->known.push_back(Device{dev, source});
  return devices_->known.back();
}

// The size of the answer, or the negated errno. An xattr is read through the
// directory's descriptor (/proc/self/fd/N/name), so a directory renamed
// meanwhile is still the one listed; without /proc, through its path.
int WindowsAttributes::Ask(AttributeSource source, int dirFd, const std::string& dirPath, const char* name,
                           std::span<unsigned char> answer) {
  if (source == AttributeSource::Fat) return AskFat(dirFd, name, answer);
  if (procFds_ < 0) procFds_ = access("/proc/self/fd", X_OK) == 0;
  const std::string path = (procFds_ ? "/proc/self/fd/" + std::to_string(dirFd) : dirPath) + "/" + name;
  const ssize_t size = lgetxattr(path.c_str(), XattrName(source), answer.data(), answer.size());
  return size >= 0 ? static_cast<int>(size) : -errno;
}

}  // namespace velmaron
