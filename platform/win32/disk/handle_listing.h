// A folder's entries read through its open handle, each with its number on
// the volume: what the walk opens next is checked against these.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/disk/file_identity.h"

namespace velmaron {

struct FolderEntry {
  std::wstring Name;  // exactly as the folder holds it, to open it by
  DWORD Attributes = 0;
  DWORD ReparseTag = 0;  // when Attributes has FILE_ATTRIBUTE_REPARSE_POINT
  FILETIME LastWrite{};
  std::array<unsigned char, 16> Number{};  // the 64-bit number fills the first 8 bytes
};

struct FolderListing {
  bool Wide = false;                 // the numbers are the 128-bit ones
  std::uint64_t Volume = 0;          // the folder's volume, in the same width: its entries' too
  std::vector<FolderEntry> Entries;  // without "." and ".."
  // The folders among them, by name, to find the one to go into.
  std::unordered_map<std::wstring, std::size_t> Folders;
};

// All entries of the folder `handle` is open on (with list access), read
// from the start, and its volume (taken from `own`, the folder's identity,
// where that has the listing's width): 0, else the Win32 error.
DWORD ListFolder(HANDLE handle, const FileIdentity& own, FolderListing& listing);

}  // namespace velmaron
