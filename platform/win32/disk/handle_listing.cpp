#include "platform/win32/disk/handle_listing.h"

#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/win32/disk/file_identity.h"

namespace velmaron {

namespace {

// Large enough that a folder of a few hundred entries is one request.
constexpr DWORD kBufferBytes = 64 * 1024;

// The 128-bit numbers come with Windows 8; before, and under emulations
// that lack the class, the 64-bit ones of the older class. Found once.
std::atomic<bool> wideUnavailable{false};

bool IsDot(std::wstring_view name) { return name == L"." || name == L".."; }

void Add(FolderListing& listing, FolderEntry entry) {
  if (IsDot(entry.Name)) return;
  if ((entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    listing.Folders.emplace(entry.Name, listing.Entries.size());
  listing.Entries.push_back(std::move(entry));
}

// The classes' records differ only in their fields: this names the name.
template <typename Record>
std::wstring NameOf(const Record& record) {
  return std::wstring(record.FileName, record.FileNameLength / sizeof(wchar_t));
}

void AddWide(FolderListing& listing, const FILE_ID_EXTD_DIR_INFO& record) {
  FolderEntry entry{NameOf(record), record.FileAttributes, record.ReparsePointTag, {}, {}};
  entry.LastWrite.dwLowDateTime = static_cast<DWORD>(record.LastWriteTime.QuadPart);
  entry.LastWrite.dwHighDateTime = static_cast<DWORD>(record.LastWriteTime.QuadPart >> 32);
  std::memcpy(entry.Number.data(), record.FileId.Identifier, entry.Number.size());
  Add(listing, std::move(entry));
}

// The older class has no field of its own for the tag: a reparse point's
// EaSize holds it.
void AddNarrow(FolderListing& listing, const FILE_ID_BOTH_DIR_INFO& record) {
  const bool reparse = (record.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  FolderEntry entry{NameOf(record), record.FileAttributes, reparse ? record.EaSize : 0, {}, {}};
  entry.LastWrite.dwLowDateTime = static_cast<DWORD>(record.LastWriteTime.QuadPart);
  entry.LastWrite.dwHighDateTime = static_cast<DWORD>(record.LastWriteTime.QuadPart >> 32);
  const auto number = static_cast<std::uint64_t>(record.FileId.QuadPart);
  std::memcpy(entry.Number.data(), &number, sizeof number);
  Add(listing, std::move(entry));
}

// Every record of one filled buffer; each starts on an eight-byte boundary
// of the buffer, whose storage is aligned for any record.
template <typename Record, typename Take>
void ForEachRecord(const unsigned char* buffer, Take take) {
  for (const unsigned char* at = buffer;;) {
    const auto& record = *reinterpret_cast<const Record*>(at);
    take(record);
    if (record.NextEntryOffset == 0) return;
    at += record.NextEntryOffset;
  }
}

template <typename Record, typename Take>
DWORD ReadAll(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS restart, FILE_INFO_BY_HANDLE_CLASS next,
              std::vector<unsigned char>& buffer, Take take) {
  for (FILE_INFO_BY_HANDLE_CLASS kind = restart;; kind = next) {
    if (!GetFileInformationByHandleEx(handle, kind, buffer.data(), static_cast<DWORD>(buffer.size()))) {
      const DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES ? 0 : (error != 0 ? error : ERROR_GEN_FAILURE);
    }
    ForEachRecord<Record>(buffer.data(), take);
  }
}

// The entries in the widest numbers the system gives.
DWORD ListEntries(HANDLE handle, FolderListing& listing) {
  std::vector<unsigned char> buffer(kBufferBytes);
  if (!wideUnavailable.load(std::memory_order_relaxed)) {
    const DWORD error = ReadAll<FILE_ID_EXTD_DIR_INFO>(
        handle, FileIdExtdDirectoryRestartInfo, FileIdExtdDirectoryInfo, buffer,
        [&](const FILE_ID_EXTD_DIR_INFO& record) { AddWide(listing, record); });
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
      listing.Wide = true;
      return error;
    }
    if (!listing.Entries.empty()) return error;
    wideUnavailable.store(true, std::memory_order_relaxed);
  }
  return ReadAll<FILE_ID_BOTH_DIR_INFO>(
      handle, FileIdBothDirectoryRestartInfo, FileIdBothDirectoryInfo, buffer,
      [&](const FILE_ID_BOTH_DIR_INFO& record) { AddNarrow(listing, record); });
}

}  // namespace

// The volume serial is asked of the volume (under Wine, of a service of
// its own): it is asked only when the folder's is not known in that width.
DWORD ListFolder(HANDLE handle, const FileIdentity& own, FolderListing& listing) {
  listing = FolderListing{};
  if (const DWORD error = ListEntries(handle, listing); error != 0) return error;
  if (own.Wide == listing.Wide) {
    listing.Volume = own.Volume;
    return 0;
  }
  FileIdentity asked;
  if (!IdentityOf(handle, listing.Wide, asked))
    return GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
  listing.Volume = asked.Volume;
  return 0;
}

}  // namespace velmaron
