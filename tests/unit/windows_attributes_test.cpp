#include "platform/posix/disk/windows_attributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/disk_interface.h"

namespace velmaron {
namespace {

using Bytes = std::vector<unsigned char>;

// The four bytes a driver writes for a 32-bit word in the CPU's own order.
Bytes Native(std::uint32_t word) {
  Bytes bytes(sizeof word);
  std::memcpy(bytes.data(), &word, sizeof word);
  return bytes;
}

struct DecodeCase {
  const char* what;
  AttributeSource source;
  Bytes answer;
  std::optional<std::uint32_t> bits;
};

// The words Windows writes: 0x01 read-only, 0x02 hidden, 0x04 system,
// 0x10 directory, 0x20 archive, 0x2000 not content-indexed.
TEST(WindowsAttributesTest, EachFileSystemsAnswerGivesItsHiddenAndSystemBits) {
  const DecodeCase cases[] = {
      {"ntfs-3g Thumbs.db", AttributeSource::NtfsFuse, {0, 0, 0, 0x26}, faHidden | faSysFile},
      {"ntfs-3g $RECYCLE.BIN", AttributeSource::NtfsFuse, {0, 0, 0, 0x16}, faHidden | faSysFile},
      {"ntfs-3g plain file", AttributeSource::NtfsFuse, {0, 0, 0, 0x20}, 0u},
      {"ntfs-3g read-only, not indexed", AttributeSource::NtfsFuse, {0, 0, 0x20, 0x01}, 0u},
      {"ntfs-3g hidden, not indexed", AttributeSource::NtfsFuse, {0, 0, 0x20, 0x02}, faHidden},
      {"ntfs-3g word read the wrong way round", AttributeSource::NtfsFuse, {0x26, 0, 0, 0}, 0u},
      {"ntfs3 system only", AttributeSource::NtfsKernel, Native(0x24), faSysFile},
      {"ntfs3 hidden directory", AttributeSource::NtfsKernel, Native(0x2012), faHidden},
      {"ntfs3 plain directory", AttributeSource::NtfsKernel, Native(0x10), 0u},
      {"FAT hidden, system", AttributeSource::Fat, Native(0x06), faHidden | faSysFile},
      {"FAT archive, read-only", AttributeSource::Fat, Native(0x21), 0u},
      {"FAT volume label", AttributeSource::Fat, Native(0x08), 0u},
      {"cifs desktop.ini", AttributeSource::Smb, Native(0x26), faHidden | faSysFile},
      {"cifs hidden directory", AttributeSource::Smb, Native(0x12), faHidden},
      {"cifs normal", AttributeSource::Smb, Native(0x80), 0u},
      {"empty value", AttributeSource::NtfsFuse, {}, std::nullopt},
      {"one byte", AttributeSource::NtfsKernel, {0x26}, std::nullopt},
      {"three bytes", AttributeSource::Smb, {0, 0, 0x26}, std::nullopt},
      {"five bytes", AttributeSource::NtfsFuse, {0, 0, 0, 0x26, 0}, std::nullopt},
      {"no source", AttributeSource::None, Native(0x26), std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(DecodeAttributes(c.source, c.answer), c.bits) << c.what;
  }
}

TEST(WindowsAttributesTest, OnlyWindowsFileSystemsAreAsked) {
  const struct {
    std::uint32_t type;
    AttributeSource source;
  } cases[] = {
      {0x7366746e, AttributeSource::NtfsKernel},  // ntfs3
      {0x65735546, AttributeSource::NtfsFuse},    // FUSE, where ntfs-3g runs
      {0x4d44, AttributeSource::Fat},             // msdos, vfat
      {0x2011bab0, AttributeSource::Fat},         // exFAT
      {0xfe534d42, AttributeSource::Smb},         // SMB2 and later
      {0xff534d42, AttributeSource::Smb},         // cifs
      {0xef53, AttributeSource::None},            // ext2/3/4
      {0x58465342, AttributeSource::None},        // xfs
      {0x9123683e, AttributeSource::None},        // btrfs
      {0x01021994, AttributeSource::None},        // tmpfs
      {0x5346544e, AttributeSource::None},        // the old read-only ntfs driver: no xattrs
  };
  for (const auto& c : cases) EXPECT_EQ(SourceOf(c.type), c.source) << std::hex << c.type;
}

// ntfs-3g is asked on the mounts it makes, and nowhere else under FUSE.
TEST(WindowsAttributesTest, OnlyFuseMountsThatMayBeNtfs3gAreAsked) {
  const struct {
    std::optional<std::string> type;
    bool asked;
  } cases[] = {
      {"fuseblk", true},  // ntfs-3g on a disk
      {"fuse", true},     // ntfs-3g on an image file
      {"fuseblk.ntfs-3g", true},
      {"fuse.ntfs-3g", true},
      {"fuse.lowntfs-3g", true},
      {std::nullopt, true},  // no mount table: the first answer decides
      {"fuse.sshfs", false},
      {"fuse.rclone", false},
      {"fuse.s3fs", false},
      {"fuse.velmaron_fuse_passthrough", false},
      {"fuseblk.exfat", false},
      {"ext4", false},
      {"fusectl", false},
      {"ntfs-fuse.other", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayBeNtfs3g(c.type), c.asked) << c.type.value_or("(unknown)");
}

}  // namespace
}  // namespace velmaron
