// The POSIX process: arguments from argv, the console on file descriptors 0-2
// and the clock; the real file system is the disk's (disk/disk.cpp).
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/arguments.h"
#include "platform/console/standard_console.h"
#include "platform/disk_interface.h"
#include "platform/local_moment.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/standard_input.h"
#include "platform/process.h"
#include "platform/standard_error.h"

namespace velmaron {
namespace {

// 0, else the error that stopped the write; output errors are not reported.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Standard output on descriptor 1, the bell on the terminal of 2.
class PosixConsoleDevice final : public ConsoleDevice {
 public:
  void WriteOutput(std::string_view bytes) override {
    if (WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()) == EPIPE) readerGone_ = true;
  }
  bool OutputIsConsole() const override { return isatty(STDOUT_FILENO) == 1; }
  std::string_view LineEnd() const override { return "\n"; }
  bool ReaderGone() const override { return readerGone_; }
  void Beep() override {
    // The bell goes to the terminal, never into redirected standard output.
    if (isatty(STDERR_FILENO) == 1) WriteAll(STDERR_FILENO, "\a", 1);
  }
  // A line reaches the program as the bytes it came in.
  std::string InputText(std::string bytes) const override { return bytes; }

 private:
  bool readerGone_ = false;
};

}  // namespace

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '\0') args.emplace_back(argv[i]);
  }
  return args;
}

bool SlashArgumentNamesPath(const std::string& arg) {
  if (arg.find('/', 1) != std::string::npos) return true;
  struct stat st;
  return lstat(arg.c_str(), &st) == 0;
}

TMoment CurrentMoment() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return MomentOfInstant(TInstant{now.tv_sec, static_cast<std::int32_t>(now.tv_nsec)});
}

std::unique_ptr<Console> OpenConsole() {
  OpenStandardDescriptors();
  return std::make_unique<StandardConsole>(std::make_unique<PosixConsoleDevice>(),
                                           std::make_unique<DescriptorStdin>(STDIN_FILENO));
}

void WriteErrorLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

void WriteErrorBytes(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes.data(), bytes.size()); }

bool TakesLongOptions() { return true; }

bool TimeWordNamesDirectory(const std::string& word) {
  struct stat st;
  return stat(word.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NamesIgnoreCase() { return false; }

void ReportUnhandled(const char* what) { WriteErrorLine(std::string("velmaron: ") + what); }

}  // namespace velmaron
