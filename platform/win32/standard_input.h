// Standard input on a handle, for StdinLine.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/console/stdin_line.h"

namespace velmaron {

// A disk file is seekable, a pipe peekable, a console or anything else
// neither. No handle at all is an input whose every read fails.
class HandleStdin final : public StdinDevice {
 public:
  explicit HandleStdin(HANDLE handle) : handle_(handle) {}

  Kind Probe() override;
  std::size_t Read(char* buffer, std::size_t capacity) override;
  Peeked Peek(char* buffer, std::size_t capacity) override;
  void SeekBack(std::size_t count) override;
  std::uint32_t Error() const override { return error_; }

 private:
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

  HANDLE handle_;
  DWORD error_ = 0;
};

}  // namespace velmaron
