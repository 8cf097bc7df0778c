// The process's side of Windows: the raw command line, the clock, the console
// handles and the report of a crash.
#include <windows.h>
#include <process.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/command_line.h"
#include "platform/host.h"
#include "platform/win32/win32_stdin_line.h"

namespace velmaron {

namespace {

// WriteFile rather than stdio: the program writes its own CR LF and must not
// see it doubled by a text-mode stream. 0, else the error that stopped it.
DWORD WriteHandle(HANDLE handle, const char* data, std::size_t size) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  while (size > 0) {
    const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle, data, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    data += written;
    size -= written;
  }
  return 0;
}

// What a write to a pipe whose reader has gone fails with.
bool ReaderHasGone(DWORD error) { return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE; }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) || GetFileType(handle) == FILE_TYPE_CHAR;
}

class Win32Console final : public Console {
 public:
  Win32Console()
      : output_handle_(GetStdHandle(STD_OUTPUT_HANDLE)),
        output_([this](const char* data, std::size_t size) {
                  if (ReaderHasGone(WriteHandle(output_handle_, data, size))) readerGone_ = true;
                },
                IsConsole(output_handle_)),
        stdin_(GetStdHandle(STD_INPUT_HANDLE)),
        input_([this](char* buffer, std::size_t capacity) { return stdin_.Read(buffer, capacity); },
               [this](std::size_t unused) { stdin_.Leave(unused); }) {}
  ~Win32Console() override { output_.Flush(); }

  void Write(std::string_view text) override { output_.Write(text); }
  void EndLine() override { output_.EndLine(); }
  void Flush() override { output_.Flush(); }
  std::string ReadLine() override { return input_.ReadLine(); }
  bool InputLineCut() const override { return input_.Cut(); }
  std::uint32_t InputError() const override { return stdin_.Error(); }
  bool ReaderGone() const override { return readerGone_; }
  void Beep() override { MessageBeep(0); }

 private:
  HANDLE output_handle_;
  bool readerGone_ = false;
  BufferedOutput output_;
  Win32StdinLine stdin_;
  LineReader input_;
};

}  // namespace

// argv has already been through the C run-time's own quoting rules, which
// treat backslashes before a quote as escapes; our rules need the raw line.
std::vector<std::string> CommandLineArguments(int, char**) {
  const char* line = GetCommandLineA();
  return SplitCommandLine(line != nullptr ? std::string(line) : std::string());
}

// "/" always starts an option here: Windows paths begin with a drive, a
// backslash or a name, so no path is shadowed.
bool SlashArgumentNamesPath(const std::string&) { return false; }

TStamp CurrentStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return CombineDateTime(EncodeDate(now.wYear, now.wMonth, now.wDay),
                         EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds));
}

std::unique_ptr<Console> OpenConsole() { return std::make_unique<Win32Console>(); }

void WriteErrorLine(std::string_view line) {
  std::string text(line);
  text += "\r\n";
  WriteHandle(GetStdHandle(STD_ERROR_HANDLE), text.data(), text.size());
}

void WriteErrorBytes(std::string_view bytes) {
  WriteHandle(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), bytes.size());
}

// Names come in the ANSI code page, one byte to a character.
NameBytes PathNameBytes() { return NameBytes::kCodePage; }

bool TakesLongOptions() { return false; }

// Every drive has a root of its own, and none stands for the whole machine.
bool NamesFileSystemRoot(const std::string&) { return false; }

namespace {

struct StackJob {
  const std::function<void()>* work;
  std::exception_ptr error;
};

unsigned __stdcall RunJob(void* arg) {
  auto* job = static_cast<StackJob*>(arg);
  try {
    (*job->work)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return 0;
}

}  // namespace

// The stack is only reserved: pages are committed as the walk goes down. Never
// the caller's stack instead: a deep tree would overrun it.
std::uint32_t RunWithStack(std::size_t most, std::size_t least, const std::function<void()>& work) {
  StackJob job{&work, nullptr};
  std::uintptr_t thread = 0;
  DWORD error = 0;
  for (std::size_t bytes = most;; bytes /= 2) {
    const std::size_t size = bytes < least ? least : bytes;
    thread = _beginthreadex(nullptr, static_cast<unsigned>(size), RunJob, &job, STACK_SIZE_PARAM_IS_A_RESERVATION,
                            nullptr);
    if (thread == 0) error = GetLastError() != 0 ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
    if (thread != 0 || bytes <= least) break;
  }
  if (thread == 0) return error;
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  ::CloseHandle(reinterpret_cast<HANDLE>(thread));
  if (job.error) std::rethrow_exception(job.error);
  return 0;
}

void ReportUnhandled(const char* what) {
  std::string line = "Exception: ";
  line += what != nullptr ? what : "";
  line += "\r\n";
  WriteHandle(GetStdHandle(STD_ERROR_HANDLE), line.data(), line.size());
}

}  // namespace velmaron
