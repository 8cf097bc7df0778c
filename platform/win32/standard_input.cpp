/*
 * Implements StdinDevice on one Windows handle. Probe sorts the handle by its file type, Read
 * takes bytes out of the input, Peek looks into a pipe without taking anything, and SeekBack moves
 * a disk file's position back over bytes read too far. Error reports the last failed read, and the
 * end of a pipe does not count as one.
 */
#include "platform/win32/standard_input.h"

namespace velmaron {

StdinDevice::Kind HandleStdin::Probe() {
  if (!Valid()) return Kind::kOther;
  const DWORD type = GetFileType(handle_);
  return type == FILE_TYPE_DISK ? Kind::kSeekable : type == FILE_TYPE_PIPE ? Kind::kPeekable : Kind::kOther;
}

std::size_t HandleStdin::Read(char* buffer, std::size_t capacity) {
  if (!Valid()) {
    error_ = ERROR_INVALID_HANDLE;
    return 0;
  }
  // A single read asks for at most 0x10000 bytes, so a larger capacity gets a short read.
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

StdinDevice::Peeked HandleStdin::Peek(char* buffer, std::size_t capacity) {
  DWORD available = 0;
  // The first call only asks how many bytes are waiting, so the second never asks for more than is
  // there.
  if (!PeekNamedPipe(handle_, nullptr, 0, nullptr, &available, nullptr)) return {Look::kUnable, 0};
  if (available == 0) return {Look::kNothingYet, 0};
  const DWORD wanted = capacity < available ? static_cast<DWORD>(capacity) : available;
  DWORD got = 0;
  if (!PeekNamedPipe(handle_, buffer, wanted, &got, nullptr, nullptr) || got == 0) return {Look::kUnable, 0};
  return {Look::kServed, got};
}

void HandleStdin::SeekBack(std::size_t count) {
  LARGE_INTEGER back;
  // A negative offset from FILE_CURRENT steps back, e.g. count 10 moves the position 10 bytes
  // back.
  back.QuadPart = -static_cast<LONGLONG>(count);
  SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
}

}  // namespace velmaron
