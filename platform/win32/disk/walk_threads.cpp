#include "platform/win32/disk/walk_threads.h"

#include <windows.h>

#include "text/wide_text.h"

namespace velmaron {
namespace {

// Enough to keep a share's round trips overlapping; more only queue up.
constexpr std::size_t kRemoteThreads = 32;

template <typename Text>
bool IsUncPath(const Text& path) {
  return path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// "C:\" of the drive the path lies on, once it is made absolute; the name may
// be in any script and of any length.
std::wstring DriveRootOf(const std::string& dir) {
  const std::wstring wide = WideFromUtf8(dir);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), size, path.data(), nullptr);
  if (length == 0 || length >= size) return {};
  path.resize(length);
  if (IsUncPath(path)) return path;
  return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) + L"\\" : std::wstring();
}

}  // namespace

std::size_t WalkThreadsFor(const std::string& dir) {
  if (IsUncPath(dir)) return kRemoteThreads;
  const std::wstring root = DriveRootOf(dir);
  if (IsUncPath(root)) return kRemoteThreads;
  return !root.empty() && GetDriveTypeW(root.c_str()) == DRIVE_REMOTE ? kRemoteThreads : 1;
}

}  // namespace velmaron
