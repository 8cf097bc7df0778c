#include "platform/win32/handle_text.h"

#include <algorithm>
#include <utility>

#include "text/wide_text.h"

namespace velmaron {

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool HasConsoleMode(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// The console's code page; the OEM one for a process without a console, which
// is what the console would start with.
UINT OutputCodePage() {
  const UINT page = GetConsoleOutputCP();
  return page != 0 ? page : GetOEMCP();
}

UINT InputCodePage() {
  const UINT page = GetConsoleCP();
  return page != 0 ? page : GetOEMCP();
}

// Of the code pages a console can have, only these hold characters beyond
// the first 65,536, which UTF-16 writes as a pair of surrogates.
bool HoldsEveryCharacter(UINT codePage) {
  return codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 54936;
}

// One "?" for a character outside the first 65,536, as for any other that the
// code page lacks, rather than one for each half of its pair.
std::wstring OneUnitPerCharacter(std::wstring wide) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < wide.size(); ++i, ++out) {
    const wchar_t unit = wide[i];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                      wide[i + 1] <= 0xDFFF;
    wide[out] = pair ? L'?' : unit;
    if (pair) ++i;
  }
  wide.resize(out);
  return wide;
}

// No best fit: "?" never names a file, where the look-alike a best fit picks
// ("A" for "Ā") could name another folder than the one meant.
std::string Encode(std::wstring wide, UINT codePage) {
  if (wide.empty()) return std::string();
  if (!HoldsEveryCharacter(codePage)) wide = OneUnitPerCharacter(std::move(wide));
  const int count = static_cast<int>(wide.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int size = WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, "?", nullptr);
  if (size == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    // Some code pages (UTF-7, the ISO-2022 ones) take no flags at all.
    flags = 0;
    size = WideCharToMultiByte(codePage, flags, wide.data(), count, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) return Utf8FromWide(wide);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const char* fallback = flags != 0 ? "?" : nullptr;
  size = WideCharToMultiByte(codePage, flags, wide.data(), count, bytes.data(), size, fallback, nullptr);
  bytes.resize(static_cast<std::size_t>(size > 0 ? size : 0));
  return bytes;
}

bool IsValidUtf8(std::string_view text) { return Utf8FromWide(WideFromUtf8(text)) == text; }

}  // namespace

HandleText::HandleText(HANDLE handle)
    : handle_(handle), console_(HasConsoleMode(handle)), codePage_(OutputCodePage()) {}

HandleText::~HandleText() {
  // An unfinished character at the very end is written as what it is: broken.
  if (!pending_.empty()) WriteComplete(pending_);
}

void HandleText::Write(std::string_view text) {
  if (pending_.empty() && IsAscii(text)) {
    // The program's own texts and most lines are ASCII: the same in every code page.
    WriteBytes(text);
    return;
  }
  std::string joined = pending_ + std::string(text);
  const std::size_t tail = IncompleteTail(joined);
  pending_ = joined.substr(joined.size() - tail);
  joined.resize(joined.size() - tail);
  WriteComplete(joined);
}

void HandleText::WriteComplete(std::string_view text) {
  if (text.empty()) return;
  const std::wstring wide = WideFromUtf8(text);
  if (console_ && WriteConsole(wide)) return;
  if (codePage_ == CP_UTF8) {
    WriteBytes(Utf8FromWide(wide));
  } else {
    WriteBytes(Encode(wide, codePage_));
  }
}

bool HandleText::WriteConsole(const std::wstring& wide) {
  std::size_t done = 0;
  while (done < wide.size()) {
    // A console takes a limited amount in one call.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    // Never part of a surrogate pair at the end of a chunk.
    if (chunk < wide.size() - done && wide[done + chunk - 1] >= 0xD800 && wide[done + chunk - 1] <= 0xDBFF)
      --chunk;
    DWORD written = 0;
    if (!WriteConsoleW(handle_, wide.data() + done, chunk, &written, nullptr) || written == 0)
      return done > 0;
    done += written;
  }
  return true;
}

// WriteFile rather than stdio: the program writes its own CR LF and must not
// see it doubled by a text-mode stream.
void HandleText::WriteBytes(std::string_view bytes) {
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return;
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    // A console takes a limited amount in one call; a file or a pipe gets a
    // whole line in one, so that a process killed between two writes leaves
    // no half line.
    const std::size_t most = console_ ? 0x10000 : 0x7FFFFFFF;
    const DWORD chunk = static_cast<DWORD>(std::min(size, most));
    DWORD written = 0;
    if (!WriteFile(handle_, data, chunk, &written, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) readerGone_ = true;
      return;
    }
    if (written == 0) return;
    data += written;
    size -= written;
  }
}

std::string Utf8FromConsoleInput(const std::string& bytes) {
  if (IsAscii(bytes) || IsValidUtf8(bytes)) return bytes;
  const UINT page = InputCodePage();
  const int count = static_cast<int>(bytes.size());
  const int size = MultiByteToWideChar(page, 0, bytes.data(), count, nullptr, 0);
  if (size <= 0) return bytes;
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(page, 0, bytes.data(), count, wide.data(), size);
  return Utf8FromWide(wide);
}

}  // namespace velmaron
