// The process's side of Windows: the raw command line, the clock, the console
// handles and the report of a crash.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/arguments.h"
#include "platform/console/standard_console.h"
#include "platform/disk_interface.h"
#include "platform/process.h"
#include "platform/standard_error.h"
#include "platform/win32/handle_text.h"
#include "platform/win32/standard_input.h"
#include "text/command_line.h"
#include "text/wide_text.h"

namespace velmaron {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) || GetFileType(handle) == FILE_TYPE_CHAR;
}

// Standard output through HandleText, the beep from the system.
class Win32ConsoleDevice final : public ConsoleDevice {
 public:
  Win32ConsoleDevice() : handle_(GetStdHandle(STD_OUTPUT_HANDLE)), text_(handle_) {}
  void WriteOutput(std::string_view bytes) override { text_.Write(bytes); }
  bool OutputIsConsole() const override { return IsConsole(handle_); }
  bool ReaderGone() const override { return text_.ReaderGone(); }
  void Beep() override { MessageBeep(0); }
  std::string InputText(std::string bytes) const override { return Utf8FromConsoleInput(bytes); }

 private:
  HANDLE handle_;
  HandleText text_;
};

}  // namespace

// argv has already been through the C run-time's own quoting rules, which
// treat backslashes before a quote as escapes; our rules need the raw line.
// The wide line holds every character as typed, where the ANSI one has "?"
// for what the code page lacks. In UTF-8 the separators and quotes keep
// their single bytes and no other character uses those, so the split is the
// same.
std::vector<std::string> CommandLineArguments(int, char**) {
  const wchar_t* line = GetCommandLineW();
  return SplitCommandLine(line != nullptr ? Utf8FromWide(line) : std::string());
}

// "/" always starts an option here: Windows paths begin with a drive, a
// backslash or a name, so no path is shadowed.
bool SlashArgumentNamesPath(const std::string&) { return false; }

std::unique_ptr<Console> OpenConsole() {
  return std::make_unique<StandardConsole>(std::make_unique<Win32ConsoleDevice>(),
                                           std::make_unique<HandleStdin>(GetStdHandle(STD_INPUT_HANDLE)));
}

namespace {

void WriteError(std::string_view text) {
  static HandleText error(GetStdHandle(STD_ERROR_HANDLE));
  error.Write(text);
}

}  // namespace

void WriteErrorLine(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  WriteError(text);
}

void WriteErrorBytes(std::string_view bytes) { WriteError(bytes); }

// Names reach the program as UTF-8, converted from the system's wide names.

bool TakesLongOptions() { return false; }

bool TimeWordNamesDirectory(const std::string&) { return false; }

bool NamesIgnoreCase() { return true; }

void ReportUnhandled(const char* what) {
  std::string line = "Exception: ";
  line += what != nullptr ? what : "";
  line += "\r\n";
  WriteError(line);
}

}  // namespace velmaron
