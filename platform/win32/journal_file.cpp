/*
 * Creates the journal as a new file and appends to it through a handle the object owns and closes;
 * also names the journal's folder under LOCALAPPDATA and converts UTF-8 text to and from native
 * wide paths. CREATE_NEW makes creation fail with the Win32 error when the file already exists.
 */
#include "platform/journal_file.h"

#include <windows.h>

#include "text/wide_text.h"

namespace velmaron {
namespace {

class WindowsJournalFile final : public JournalFile {
 public:
  explicit WindowsJournalFile(HANDLE handle) : handle_(handle) {}
  ~WindowsJournalFile() override { CloseHandle(handle_); }
  WindowsJournalFile(const WindowsJournalFile&) = delete;
  WindowsJournalFile& operator=(const WindowsJournalFile&) = delete;

  std::uint32_t Append(std::string_view bytes) override {
    while (!bytes.empty()) {
      // Each write is capped at 0x40000000 bytes so the count fits a DWORD; 3 GiB goes out in
      // three writes.
      const DWORD piece = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) return GetLastError();
      // A write that succeeds but takes nothing would loop forever, so it ends the append as a
      // full disk.
      if (written == 0) return ERROR_DISK_FULL;
      bytes.remove_prefix(written);
    }
    return 0;
  }

  std::uint32_t Sync() override { return FlushFileBuffers(handle_) ? 0 : GetLastError(); }

 private:
  HANDLE handle_;
};

}  // namespace

// Other processes may read the journal while it is written, as `type` does.
std::unique_ptr<JournalFile> CreateJournalFile(const std::string& path, std::uint32_t& error) {
  // Written from its start and never sought: each write lands after the last.
  // FlushFileBuffers asks for write access, not merely appending.
  const HANDLE handle =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return nullptr;
  }
  error = 0;
  return std::make_unique<WindowsJournalFile>(handle);
}

std::optional<std::string> JournalFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  // An unset or empty variable gives no folder rather than "\velmaron" at the drive root.
  if (local == nullptr || local[0] == L'\0') return std::nullopt;
  return Utf8FromWide(local) + "\\velmaron";
}

const char* const kStateFolderVariables = "LOCALAPPDATA";

std::filesystem::path NativePath(const std::string& text) {
  return std::filesystem::path(WideFromUtf8(text));
}

std::string PathText(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace velmaron
