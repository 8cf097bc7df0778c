// The directory a run is named on, opened once and held open for the whole
// run, so that every path below it leads into that directory and no other.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/win32/disk/file_identity.h"
#include "platform/win32/disk/long_path.h"

namespace velmaron {

// The error of every search and open after the named directory's path came to
// lead elsewhere (it was moved away, or another put in its place): a code of
// the program's own (bit 29).
inline constexpr std::uint32_t kNamedFolderReplaced = 0x20000002;

class NamedFolder {
 public:
  // Opens the named directory (a plain file named instead is held alike) by
  // its path as typed, and notes which one it is.
  explicit NamedFolder(const std::string& named);
  ~NamedFolder();
  NamedFolder(const NamedFolder&) = delete;
  NamedFolder& operator=(const NamedFolder&) = delete;

  const LongPaths& Paths() const { return paths_; }
  // 0 while nothing is known against the named directory; else why every
  // search and open below it fails: the error that kept it from being opened
  // at the start (kNotDirectoryOrFile for a device), or kNamedFolderReplaced
  // once a check found its path leading elsewhere. Safe from any thread.
  std::uint32_t Failed() const;
  // Failed(), after opening the named path once more to see that it still
  // leads to the directory held: a check vouches for everything reached by
  // that path before it began. Safe from any thread.
  std::uint32_t Check() const;
  // The handle held on it, from which the walk reaches everything below it
  // (relative to it, never by its path); valid while Failed() was 0 at the
  // start. Only attributes may be read through it.
  HANDLE Held() const { return held_; }
  const FileIdentity& Identity() const { return identity_; }
  // Whether it is a folder rather than a plain file named instead.
  bool IsFolder() const { return folder_; }

 private:
  LongPaths paths_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
  std::uint32_t openError_ = 0;
  FileIdentity identity_;
  bool folder_ = false;
  mutable std::atomic<bool> replaced_{false};
};

}  // namespace velmaron
