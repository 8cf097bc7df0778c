#include "platform/win32/disk/long_path.h"

#include <windows.h>

#include <string_view>

#include "text/wide_text.h"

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

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::wstring TypedPath(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  return StartsWith(wide, L"\\\\?\\") ? wide : Extended(FullPath(wide));
}

LongPaths::LongPaths(const std::string& named) : named_(named), namedFull_(TypedPath(named)) {
  namedDir_ = namedFull_;
  if (!namedDir_.empty() && namedDir_.back() != L'\\') namedDir_ += L'\\';
}

bool LongPaths::IsBelowNamed(const std::string& path) const {
  if (named_.empty() || path.compare(0, named_.size(), named_) != 0) return false;
  // "C:" names the drive's current folder, and the walk's "C:" "\" "name" a
  // name inside it, as for any other directory.
  return path.size() == named_.size() || IsSeparator(path[named_.size()]) || IsSeparator(named_.back());
}

std::wstring LongPaths::Of(const std::string& path) const {
  if (path.empty()) return std::wstring();
  if (!IsBelowNamed(path)) return TypedPath(path);
  std::string_view rest(path);
  rest.remove_prefix(named_.size());
  // A directory given with a trailing "\" doubles the separator after it;
  // no name holds one.
  while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
  return rest.empty() ? namedFull_ : namedDir_ + WideFromUtf8(rest);
}

}  // namespace velmaron
