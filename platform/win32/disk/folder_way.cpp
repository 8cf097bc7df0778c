#include "platform/win32/disk/folder_way.h"

#include <algorithm>

#include "platform/win32/disk/relative_open.h"
#include "platform/win32/disk/reparse_rule.h"
#include "text/wide_text.h"

namespace velmaron {

namespace {

// What a level's handle is for: reading its entries and opening them.
constexpr ACCESS_MASK kListAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

DWORD ErrorOr(DWORD code) { return code != 0 ? code : ERROR_GEN_FAILURE; }

// Opened with the right to set its time where that is granted, so that the
// setting needs no opening of its own; else without it.
DWORD OpenLevel(HANDLE from, std::wstring_view name, ACCESS_MASK access, bool folderOnly, HANDLE& opened,
                bool& writable) {
  DWORD error = OpenRelative(from, name, access | FILE_WRITE_ATTRIBUTES, folderOnly, opened);
  writable = error == 0;
  if (error == ERROR_ACCESS_DENIED) error = OpenRelative(from, name, access, folderOnly, opened);
  return error;
}

// 0 when `handle` leads to `expected`; else it is closed and the error given.
DWORD Checked(HANDLE handle, const FileIdentity& expected, DWORD mismatch) {
  FileIdentity seen;
  DWORD error = 0;
  if (!IdentityOf(handle, expected.Wide, seen)) {
    error = ErrorOr(GetLastError());
  } else if (!(seen == expected)) {
    error = mismatch;
  }
  if (error != 0) CloseHandle(handle);
  return error;
}

}  // namespace

FolderWay::~FolderWay() {
  for (const Level& level : levels_) CloseHandle(level.Handle);
}

void FolderWay::PopTo(std::size_t depth) {
  while (levels_.size() > depth + 1) {
    CloseHandle(levels_.back().Handle);
    levels_.pop_back();
  }
  if (!levels_.empty()) path_.resize(levels_.back().End);
}

// The deepest level whose path `path` is or lies below; levels_.size() when
// none is.
std::size_t FolderWay::DeepestOnPath(const std::string& path) const {
  const auto common = static_cast<std::size_t>(
      std::mismatch(path.begin(), path.begin() + std::min(path.size(), path_.size()), path_.begin()).first -
      path.begin());
  for (std::size_t depth = levels_.size(); depth-- > 0;) {
    const std::size_t end = levels_[depth].End;
    if (end <= common &&
        (end == path.size() || IsSeparator(path[end]) || (end > 0 && IsSeparator(path[end - 1]))))
      return depth;
  }
  return levels_.size();
}

FolderWay::Level* FolderWay::Locate(const std::string& path, DWORD& error) {
  if (levels_.empty() && OpenNamedLevel(error) == nullptr) return nullptr;
  const std::size_t depth = DeepestOnPath(path);
  if (depth == levels_.size()) {
    error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  PopTo(depth);
  while (path_.size() < path.size()) {
    std::size_t start = path_.size();
    while (start < path.size() && IsSeparator(path[start])) ++start;
    const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
    if (start == end) break;
    if (PushChild(path.substr(start, end - start), error) == nullptr) return nullptr;
    levels_.back().End = end;
    path_.assign(path, 0, end);
  }
  return &levels_.back();
}

// The named folder once more, for this way alone: a listing read through a
// handle moves that handle's place in it, so ways never share one.
FolderWay::Level* FolderWay::OpenNamedLevel(DWORD& error) {
  if ((error = named_->Failed()) != 0) return nullptr;
  Level named;
  named.End = named_->Paths().AsTyped().size();
  named.Identity = named_->Identity();
  const ACCESS_MASK access = named_->IsFolder() ? kListAccess : FILE_READ_ATTRIBUTES;
  if ((error = OpenLevel(named_->Held(), L"", access, false, named.Handle, named.Writable)) != 0)
    return nullptr;
  if ((error = Checked(named.Handle, named.Identity, kNamedFolderReplaced)) != 0) return nullptr;
  path_ = named_->Paths().AsTyped();
  levels_.push_back(std::move(named));
  return &levels_.back();
}

DWORD FolderWay::Listed(Level& level) {
  if (level.Listing) return 0;
  auto listing = std::make_shared<FolderListing>();
  if (const DWORD error = ListFolder(level.Handle, level.Identity, *listing); error != 0) return error;
  level.Listing = std::move(listing);
  return 0;
}

// The entry `name` of the deepest level, found in its listing and opened
// relative to it; a reparse point's folder is no way down.
FolderWay::Level* FolderWay::PushChild(const std::string& name, DWORD& error) {
  Level& parent = levels_.back();
  if ((error = Listed(parent)) != 0) return nullptr;
  const FolderListing& listing = *parent.Listing;
  const auto found = listing.Folders.find(WideFromUtf8(name));
  if (found == listing.Folders.end()) {
    error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  const FolderEntry& entry = listing.Entries[found->second];
  if (!EntersFolder(entry.Attributes, entry.ReparseTag)) {
    error = ERROR_DIRECTORY;
    return nullptr;
  }
  Level child;
  child.Name = entry.Name;
  child.Identity.Wide = listing.Wide;
  child.Identity.Volume = listing.Volume;
  child.Identity.Number = entry.Number;
  if ((error = OpenLevel(parent.Handle, entry.Name, kListAccess, true, child.Handle, child.Writable)) != 0)
    return nullptr;
  if ((error = Checked(child.Handle, child.Identity, kFolderReplaced)) != 0) return nullptr;
  levels_.push_back(std::move(child));
  return &levels_.back();
}

DWORD FolderWay::OpenForSetting(const Level& level, HANDLE& opened) const {
  if (!level.Writable) return Reopen(level, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, opened);
  // The very handle the way holds, checked when it was opened.
  const HANDLE self = GetCurrentProcess();
  if (DuplicateHandle(self, level.Handle, self, &opened, 0, FALSE, DUPLICATE_SAME_ACCESS)) return 0;
  opened = INVALID_HANDLE_VALUE;
  return ErrorOr(GetLastError());
}

DWORD FolderWay::Reopen(const Level& level, ACCESS_MASK access, HANDLE& opened) const {
  const bool isNamed = &level == &levels_.front();
  const HANDLE from = isNamed ? named_->Held() : level.Handle;
  if (const DWORD error = OpenRelative(from, L"", access, !isNamed, opened); error != 0) return error;
  return Checked(opened, level.Identity, isNamed ? kNamedFolderReplaced : kFolderReplaced);
}

}  // namespace velmaron
