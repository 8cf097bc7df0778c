// The program's UTF-8 text written to a standard handle the way its reader
// expects it: a console gets UTF-16 through WriteConsoleW, so every name shows
// right whatever the code page; a file or a pipe gets the console's output
// code page (the OEM code page when there is no console), as the system's own
// console tools write it, with "?" for what that code page cannot hold.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace velmaron {

class HandleText {
 public:
  explicit HandleText(HANDLE handle);
  ~HandleText();
  HandleText(const HandleText&) = delete;
  HandleText& operator=(const HandleText&) = delete;

  // Writes text; a character cut off at its end waits for the rest to come
  // with the next write. A failed write is given up.
  void Write(std::string_view text);
  // Whether a write failed because the reader of a pipe has gone.
  bool ReaderGone() const { return readerGone_; }

 private:
  void WriteComplete(std::string_view text);
  bool WriteConsole(const std::wstring& wide);
  void WriteBytes(std::string_view bytes);
  HANDLE handle_;
  bool console_;
  UINT codePage_;
  std::string pending_;
  bool readerGone_ = false;
};

// The bytes of a code page as UTF-8: how text that came in through a pipe or
// a file in the console's input code page reaches the program. Text that is
// valid UTF-8 already stays as it is.
std::string Utf8FromConsoleInput(const std::string& bytes);

}  // namespace velmaron
