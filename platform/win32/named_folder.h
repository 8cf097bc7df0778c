// The directory a run is named on, opened once and held open for the whole
// run, so that every path below it leads into that directory and no other.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/long_path.h"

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
  // What kept the directory from being opened at the start (kNotDirectoryOrFile
  // for a device); 0 when it is held.
  std::uint32_t OpenError() const { return openError_; }
  // 0 while the named path still reaches the directory opened at the start;
  // else why not: the error that kept it from being opened then,
  // kNotDirectoryOrFile for a device, kNamedFolderReplaced once its path
  // leads elsewhere. Safe from any thread.
  std::uint32_t Check() const;

 private:
  LongPaths paths_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
  std::uint32_t openError_ = 0;
  BY_HANDLE_FILE_INFORMATION identity_{};
};

}  // namespace velmaron
