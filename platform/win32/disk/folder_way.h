// The folders on the way down from the named one, each held open and each
// reached from its parent's handle: looked up in the parent's listing, opened
// by that name relative to the parent, and checked to be the very folder the
// listing gave (volume and file number) before anything is read or set
// through it. A folder swapped for another or for a link in between is
// refused; a folder carrying a reparse point is never entered.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/disk/file_identity.h"
#include "platform/win32/disk/handle_listing.h"
#include "platform/win32/disk/named_folder.h"

namespace velmaron {

// The error of a folder that is no longer the one its parent listed: a code
// of the program's own (bit 29).
inline constexpr std::uint32_t kFolderReplaced = 0x20000004;

class FolderWay {
 public:
  struct Level {
    std::size_t End = 0;                           // its path is the deepest level's path up to here
    std::wstring Name;                             // as the parent's listing gave it; empty for the named one
    HANDLE Handle = INVALID_HANDLE_VALUE;          // may list it and open what it holds
    bool Writable = false;                         // ... and set its time
    FileIdentity Identity;                         // what every opening of it must be
    std::shared_ptr<const FolderListing> Listing;  // read once while on the way
  };

  explicit FolderWay(std::shared_ptr<const NamedFolder> named) : named_(std::move(named)) {}
  ~FolderWay();
  FolderWay(const FolderWay&) = delete;
  FolderWay& operator=(const FolderWay&) = delete;

  // The level of `path`, the named folder or one below it as the walk spells
  // it (the named path, "\" and listed names): the levels it shares with the
  // way are kept, the others opened a level at a time. Null with the error.
  Level* Locate(const std::string& path, DWORD& error);
  // The level's entries, read through its handle once: 0, else the error.
  DWORD Listed(Level& level);
  // The level's folder (or the plain file named) opened once more with
  // `access`, checked to be it: 0 with the handle, else the error.
  DWORD Reopen(const Level& level, ACCESS_MASK access, HANDLE& opened) const;
  // A handle that may read and set the level's time: a copy of the one the
  // way holds where that may, else one opened for it and checked: 0 with the
  // handle, else the error.
  DWORD OpenForSetting(const Level& level, HANDLE& opened) const;

 private:
  Level* OpenNamedLevel(DWORD& error);
  Level* PushChild(const std::string& name, DWORD& error);
  std::size_t DeepestOnPath(const std::string& path) const;
  void PopTo(std::size_t depth);

  std::shared_ptr<const NamedFolder> named_;
  std::vector<Level> levels_;
  std::string path_;  // the deepest level's path
};

}  // namespace velmaron
