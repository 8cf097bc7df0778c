#include "platform/win32/long_path.h"

#include <windows.h>

#include <string_view>

#include "platform/win32/wide_text.h"

namespace velmaron {

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The path made absolute, with "." and ".." resolved and "/" turned into "\";
// the path itself when the system cannot.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  return full;
}

std::wstring Extended(const std::wstring& full) {
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

bool LongPaths::ExtendsBase(const std::string& path) const {
  // "C:" means the drive's current folder, but "C:" "\" name its root: such
  // a base says nothing about the paths that begin with it.
  if (base_.empty() || base_.back() == ':' || path.compare(0, base_.size(), base_) != 0) return false;
  return path.size() == base_.size() || path[base_.size()] == '\\' || base_.back() == '\\';
}

std::wstring LongPaths::Of(const std::string& path) {
  if (path.empty()) return std::wstring();
  if (ExtendsBase(path)) {
    std::string_view rest(path);
    rest.remove_prefix(base_.size());
    // A base given with a trailing "\" doubles the separator after it.
    while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    return rest.empty() ? baseFull_ : baseDir_ + WideFromUtf8(rest);
  }
  base_ = path;
  const std::wstring wide = WideFromUtf8(path);
  // Already in the \\?\ form: the system takes it exactly as written.
  baseFull_ = StartsWith(wide, L"\\\\?\\") ? wide : Extended(FullPath(wide));
  baseDir_ = baseFull_;
  if (baseDir_.back() != L'\\') baseDir_ += L'\\';
  return baseFull_;
}

}  // namespace velmaron
