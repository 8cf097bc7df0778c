/*
 * Reads which file a handle leads to as a volume serial plus file number, in the 128-bit form or
 * the older 64-bit one. The two-argument IdentityOf tries the wide form, then the narrow; the
 * three-argument one takes the width a listing used, so the two compare equal.
 */
#include "platform/win32/disk/file_identity.h"

#include <cstring>

namespace velmaron {

namespace {

bool WideIdentityOf(HANDLE handle, FileIdentity& identity) {
  FILE_ID_INFO wide;
  if (!GetFileInformationByHandleEx(handle, FileIdInfo, &wide, sizeof wide)) return false;
  identity.Wide = true;
  identity.Volume = wide.VolumeSerialNumber;
  std::memcpy(identity.Number.data(), wide.FileId.Identifier, identity.Number.size());
  return true;
}

bool NarrowIdentityOf(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION basic;
  if (!GetFileInformationByHandle(handle, &basic)) return false;
  // Reset first, so Wide is false and the last 8 bytes of Number are zero, as a listing's 64-bit
  // entries store them.
  identity = FileIdentity{};
  identity.Volume = basic.dwVolumeSerialNumber;
  // High 1 and low 2 join into 0x100000002, copied into the first 8 bytes in memory order.
  const std::uint64_t number = (std::uint64_t{basic.nFileIndexHigh} << 32) | basic.nFileIndexLow;
  std::memcpy(identity.Number.data(), &number, sizeof number);
  return true;
}

}  // namespace

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
  return WideIdentityOf(handle, identity) || NarrowIdentityOf(handle, identity);
}

bool IdentityOf(HANDLE handle, bool wide, FileIdentity& identity) {
  return wide ? WideIdentityOf(handle, identity) : NarrowIdentityOf(handle, identity);
}

}  // namespace velmaron
