// Standard input read a line at a time without taking anything past the line's
// end from the handle, so that whoever reads it after the program gets the rest.
#pragma once

#include <windows.h>

#include <cstddef>

namespace velmaron {

// The source and leave functions of a LineReader on one handle. A disk file is
// read in blocks and the unused part moved back over; a pipe is peeked at and
// only the used part taken; a console or anything else is read a byte at a time.
class Win32StdinLine {
 public:
  explicit Win32StdinLine(HANDLE handle) : handle_(handle) {}

  // Up to capacity bytes; 0 at the end of input or on failure.
  std::size_t Read(char* buffer, std::size_t capacity);
  // The error code of the read that failed (no handle at all is one), 0
  // while none has.
  DWORD Error() const { return error_; }
  // The last `unused` bytes served are to stay in the input.
  void Leave(std::size_t unused);

 private:
  enum class Mode { kUnknown, kSeek, kPeek, kByte };
  std::size_t ReadHandle(char* buffer, std::size_t capacity);
  std::size_t PeekRead(char* buffer, std::size_t capacity);
  void Take(std::size_t count);

  HANDLE handle_;
  Mode mode_ = Mode::kUnknown;
  std::size_t peeked_ = 0;  // served by the last peek, still in the pipe
  DWORD error_ = 0;
};

}  // namespace velmaron
