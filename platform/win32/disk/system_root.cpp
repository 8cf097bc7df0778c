#include "platform/win32/disk/system_root.h"

#include <windows.h>

#include <string>

namespace velmaron {

namespace {

// The root of the Windows folder's drive ("C:\"); where the folder has no
// drive letter, the root of its volume as the system names it.
std::wstring SystemRootPath() {
  wchar_t windows[MAX_PATH + 1];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return {};
  if (length >= 3 && windows[1] == L':' && windows[2] == L'\\') return std::wstring(windows, 3);
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(windows, root, MAX_PATH + 1)) return {};
  return root;
}

}  // namespace

bool IsSystemDriveRoot(const FileIdentity& folder) {
  const std::wstring root = SystemRootPath();
  if (root.empty()) return false;
  const HANDLE handle =
      CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FileIdentity identity;
  const bool same = IdentityOf(handle, folder.Wide, identity) && identity == folder;
  CloseHandle(handle);
  return same;
}

}  // namespace velmaron
