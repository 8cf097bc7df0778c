#include <windows.h>

#include <string>

#include "platform/host.h"

namespace velmaron {
namespace {

// Enough to keep a share's round trips overlapping; more only queue up.
constexpr std::size_t kRemoteThreads = 32;

bool IsUncPath(const std::string& path) {
  return path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
}

// "C:\" of the drive the path lies on, once it is made absolute.
std::string DriveRootOf(const std::string& dir) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(dir.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::string path(full, length);
  if (IsUncPath(path)) return path;
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "\\" : std::string();
}

}  // namespace

std::size_t WalkThreadsFor(const std::string& dir) {
  if (IsUncPath(dir)) return kRemoteThreads;
  const std::string root = DriveRootOf(dir);
  if (IsUncPath(root)) return kRemoteThreads;
  return !root.empty() && GetDriveTypeA(root.c_str()) == DRIVE_REMOTE ? kRemoteThreads : 1;
}

}  // namespace velmaron
