#include "platform/win32/named_folder.h"

#include "platform/disk_interface.h"

namespace velmaron {

namespace {

// Only the attributes are read through it; backup semantics is what lets
// CreateFile open a directory at all.
HANDLE OpenByPath(const std::wstring& path, DWORD share) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::uint32_t ErrorOf(DWORD code) { return code != 0 ? code : ERROR_GEN_FAILURE; }

}  // namespace

NamedFolder::NamedFolder(const std::string& named) : paths_(named) {
  // Without FILE_SHARE_DELETE Windows itself refuses to rename or remove the
  // directory while it is held; others may still read and write in it, and
  // the walk open it to set its time.
  held_ = OpenByPath(paths_.Named(), FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (held_ == INVALID_HANDLE_VALUE) {
    openError_ = ErrorOf(GetLastError());
    return;
  }
  // A device named by mistake is neither walked nor set.
  if (GetFileType(held_) != FILE_TYPE_DISK) {
    openError_ = kNotDirectoryOrFile;
  } else if (!GetFileInformationByHandle(held_, &identity_)) {
    openError_ = ErrorOf(GetLastError());
  } else {
    return;
  }
  CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
}

NamedFolder::~NamedFolder() {
  if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
}

std::uint32_t NamedFolder::Check() const {
  if (openError_ != 0) return openError_;
  // Where renaming a held directory is not refused (another system's file
  // server, an emulation), the path is opened again and must still name it.
  const HANDLE now = OpenByPath(paths_.Named(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (now == INVALID_HANDLE_VALUE) return kNamedFolderReplaced;
  BY_HANDLE_FILE_INFORMATION seen;
  const bool same = GetFileInformationByHandle(now, &seen) && SameFile(seen, identity_);
  CloseHandle(now);
  return same ? 0 : kNamedFolderReplaced;
}

}  // namespace velmaron
