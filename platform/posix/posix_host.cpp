// The POSIX process: arguments from argv, the console on file descriptors 0-2,
// the clock, and the real file system.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "platform/host.h"
#include "platform/local_moment.h"
#include "platform/posix/posix_disk.h"
#include "platform/posix/standard_descriptors.h"
#include "platform/posix/stdin_line.h"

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

class PosixConsole : public Console {
 public:
  PosixConsole()
      : output_([this](const char* data, std::size_t size) {
                  if (WriteAll(STDOUT_FILENO, data, size) == EPIPE) readerGone_ = true;
                },
                isatty(STDOUT_FILENO) == 1),
        stdin_(STDIN_FILENO),
        input_([this](char* buffer, std::size_t capacity) { return stdin_.Read(buffer, capacity); },
               [this](std::size_t unused) { stdin_.Leave(unused); }) {}
  ~PosixConsole() override { output_.Flush(); }
  void Write(std::string_view text) override { output_.Write(text); }
  void EndLine() override { output_.EndLine(); }
  void Flush() override { output_.Flush(); }
  std::string ReadLine() override { return input_.ReadLine(); }
  bool InputLineCut() const override { return input_.Cut(); }
  std::uint32_t InputError() const override { return static_cast<std::uint32_t>(stdin_.Error()); }
  bool ReaderGone() const override { return readerGone_; }
  void Beep() override {
    // The bell goes to the terminal, never into redirected standard output.
    if (isatty(STDERR_FILENO) == 1) WriteAll(STDERR_FILENO, "\a", 1);
  }

 private:
  bool readerGone_ = false;
  BufferedOutput output_;
  StdinLine stdin_;
  LineReader input_;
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

TStamp CurrentStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) throw EConvertError("Clock out of range");
  return CombineDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                                    static_cast<int>(now.tv_nsec / 1000000)));
}

TMoment CurrentMoment() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return MomentOfInstant(TInstant{now.tv_sec, static_cast<std::int32_t>(now.tv_nsec)});
}

std::unique_ptr<Console> OpenConsole() {
  OpenStandardDescriptors();
  // A reader that goes away must not end the run: writes just fail, and the
  // listing ends on its own.
  signal(SIGPIPE, SIG_IGN);
  return std::make_unique<PosixConsole>();
}

std::unique_ptr<DiskInterface> OpenDisk() { return std::make_unique<PosixDisk>(); }

void WriteErrorLine(std::string_view line) {
  std::string text(line);
  text += '\n';
  WriteAll(STDERR_FILENO, text.data(), text.size());
}

void WriteErrorBytes(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes.data(), bytes.size()); }

NameBytes PathNameBytes() { return NameBytes::kUtf8; }

bool TakesLongOptions() { return true; }

namespace {

struct StackJob {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void* RunJob(void* arg) {
  auto* job = static_cast<StackJob*>(arg);
  try {
    (*job->work)();
  } catch (...) {
    job->error = std::current_exception();
  }
  return nullptr;
}

// 0 and the thread, else the error of pthread_create.
int StartThread(std::size_t bytes, StackJob& job, pthread_t& thread) {
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error != 0) return error;
  error = pthread_attr_setstacksize(&attr, bytes);
  if (error == 0) error = pthread_create(&thread, &attr, RunJob, &job);
  pthread_attr_destroy(&attr);
  return error;
}

}  // namespace

// A thread of its own, because the stack limit (ulimit -s) binds only the main
// thread: one created with an explicit size gets exactly that. Never the main
// stack instead: a deep tree would overrun it.
std::uint32_t RunWithStack(std::size_t most, std::size_t least, const std::function<void()>& work) {
#ifdef __GLIBC__
  // A new thread's first allocation would make it an arena of its own, which
  // reserves 128 MiB of address space: under a limit every allocation of the
  // walk would fail. The caller only waits meanwhile, so one arena serves.
  mallopt(M_ARENA_MAX, 1);
#endif
  StackJob job{&work, nullptr};
  pthread_t thread;
  int error = 0;
  for (std::size_t bytes = most;; bytes /= 2) {
    error = StartThread(bytes < least ? least : bytes, job, thread);
    if (error == 0 || bytes <= least) break;
  }
  if (error != 0) return static_cast<std::uint32_t>(error);
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
  return 0;
}

void ReportUnhandled(const char* what) { WriteErrorLine(std::string("velmaron: ") + what); }

}  // namespace velmaron
