#include "platform/win32/disk/named_folder.h"

#include "platform/disk_interface.h"

namespace velmaron {

namespace {

// Only the attributes are read through it; backup semantics is what lets
// CreateFile open a directory at all.
HANDLE OpenByPath(const std::wstring& path, DWORD share) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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
  } else if (BY_HANDLE_FILE_INFORMATION basic;
             !IdentityOf(held_, identity_) || !GetFileInformationByHandle(held_, &basic)) {
    openError_ = ErrorOf(GetLastError());
  } else {
    folder_ = (basic.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return;
  }
  CloseHandle(held_);
  held_ = INVALID_HANDLE_VALUE;
}

NamedFolder::~NamedFolder() {
  if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
}

std::uint32_t NamedFolder::Failed() const {
  if (openError_ != 0) return openError_;
  return replaced_.load(std::memory_order_relaxed) ? kNamedFolderReplaced : 0;
}

std::uint32_t NamedFolder::Check() const {
  if (const std::uint32_t failed = Failed(); failed != 0) return failed;
  // Where renaming a held directory is not refused (another system's file
  // server, an emulation), the path is opened again and must still name it.
  const HANDLE now = OpenByPath(paths_.Named(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  if (now == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // Gone from its path; any other failure may pass, so it is not kept, but
    // it vouches for nothing either.
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) return ErrorOf(code);
  } else {
    FileIdentity seen;
    const bool same = IdentityOf(now, seen) && seen == identity_;
    CloseHandle(now);
    if (same) return 0;
  }
  replaced_.store(true, std::memory_order_relaxed);
  return kNamedFolderReplaced;
}

}  // namespace velmaron
