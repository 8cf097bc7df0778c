#include "platform/win32/win32_stdin_line.h"

#include <array>

namespace velmaron {

std::size_t Win32StdinLine::ReadHandle(char* buffer, std::size_t capacity) {
  const DWORD wanted = capacity > 0x10000 ? 0x10000 : static_cast<DWORD>(capacity);
  DWORD read = 0;
  if (!ReadFile(handle_, buffer, wanted, &read, nullptr)) {
    // A pipe whose writer is gone ends with an error: that is the end of input.
    const DWORD code = GetLastError();
    if (code != ERROR_BROKEN_PIPE && code != ERROR_HANDLE_EOF) error_ = code;
    return 0;
  }
  return read;
}

std::size_t Win32StdinLine::Read(char* buffer, std::size_t capacity) {
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
    error_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  if (mode_ == Mode::kUnknown) {
    const DWORD type = GetFileType(handle_);
    mode_ = type == FILE_TYPE_DISK ? Mode::kSeek : type == FILE_TYPE_PIPE ? Mode::kPeek : Mode::kByte;
  }
  if (mode_ == Mode::kPeek) return PeekRead(buffer, capacity);
  // Elsewhere a read may take no more than the line: one byte at a time.
  return ReadHandle(buffer, mode_ == Mode::kSeek ? capacity : 1);
}

std::size_t Win32StdinLine::PeekRead(char* buffer, std::size_t capacity) {
  // Asked again, the line has used all that the last peek served.
  Take(peeked_);
  DWORD available = 0;
  if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr)) {
    // A pipe that cannot be peeked at is still read right, only slower.
    mode_ = Mode::kByte;
    return ReadHandle(buffer, 1);
  }
  // Nothing there yet: wait for one byte, which the line takes in any case.
  if (available == 0) return ReadHandle(buffer, 1);
  const DWORD wanted = capacity < available ? static_cast<DWORD>(capacity) : available;
  DWORD got = 0;
  if (!PeekNamedPipe(handle_, buffer, wanted, &got, nullptr, nullptr) || got == 0) {
    mode_ = Mode::kByte;
    return ReadHandle(buffer, 1);
  }
  peeked_ = got;
  return got;
}

// Takes out of the pipe bytes that a peek has already served.
void Win32StdinLine::Take(std::size_t count) {
  peeked_ = 0;
  std::array<char, 4096> scratch;
  while (count > 0) {
    const std::size_t n = ReadHandle(scratch.data(), count < scratch.size() ? count : scratch.size());
    if (n == 0) return;
    count -= n;
  }
}

void Win32StdinLine::Leave(std::size_t unused) {
  if (mode_ == Mode::kSeek && unused > 0) {
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(unused);
    // A failed move leaves the input where it is: nothing better can be done.
    SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
  } else if (mode_ == Mode::kPeek) {
    Take(peeked_ - unused);
  }
}

}  // namespace velmaron
