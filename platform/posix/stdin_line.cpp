#include "platform/posix/stdin_line.h"

#ifdef __linux__
#include <fcntl.h>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace velmaron {
namespace {

// Waits until the descriptor can be read; false when that cannot be known.
bool WaitReadable(int fd) {
  pollfd want{fd, POLLIN, 0};
  for (;;) {
    if (poll(&want, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// One read(2) that waits for input also on a non-blocking descriptor: the
// caller may have left it so, and "nothing yet" is not an empty line.
ssize_t ReadWaiting(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd)) continue;
    return -1;
  }
}

}  // namespace

StdinLine::~StdinLine() {
  if (peekPipe_[0] >= 0) close(peekPipe_[0]);
  if (peekPipe_[1] >= 0) close(peekPipe_[1]);
}

void StdinLine::ChooseMode() {
  // What lseek accepts can be read in blocks: what is not used is given back.
  if (lseek(fd_, 0, SEEK_CUR) != -1) {
    mode_ = Mode::kSeek;
    return;
  }
  mode_ = Mode::kByte;
#ifdef __linux__
  // tee(2) copies what a pipe holds without taking it out: a private pipe
  // receives the copy, and the input loses only the bytes the line used.
  struct stat st;
  if (fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode) && pipe2(peekPipe_, O_CLOEXEC) == 0) mode_ = Mode::kPeek;
#endif
}

std::size_t StdinLine::Read(char* buffer, std::size_t capacity) {
  if (mode_ == Mode::kUnknown) ChooseMode();
  if (mode_ == Mode::kPeek) return PeekRead(buffer, capacity);
  // Elsewhere a read may take no more than the line: one byte at a time.
  const ssize_t n = ReadWaiting(fd_, buffer, mode_ == Mode::kSeek ? capacity : 1);
  if (n < 0) error_ = errno;
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t StdinLine::PeekRead(char* buffer, std::size_t capacity) {
#ifdef __linux__
  // Asked again, the line has used all that the last peek served.
  Take(peeked_);
  for (;;) {
    const ssize_t n = tee(fd_, peekPipe_[1], capacity, 0);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd_)) continue;
      // A pipe that cannot be teed is still read right, only slower.
      mode_ = Mode::kByte;
      return Read(buffer, capacity);
    }
    std::size_t got = 0;
    while (got < static_cast<std::size_t>(n)) {
      const ssize_t part = ReadWaiting(peekPipe_[0], buffer + got, static_cast<std::size_t>(n) - got);
      if (part < 0) error_ = errno;
      if (part <= 0) return 0;
      got += static_cast<std::size_t>(part);
    }
    peeked_ = got;
    return got;
  }
#else
  (void)buffer;
  (void)capacity;
  return 0;
#endif
}

// Takes out of the input bytes that a peek has already served.
void StdinLine::Take(std::size_t count) {
  peeked_ = 0;
  std::array<char, 4096> scratch;
  while (count > 0) {
    const ssize_t n = ReadWaiting(fd_, scratch.data(), count < scratch.size() ? count : scratch.size());
    if (n <= 0) return;
    count -= static_cast<std::size_t>(n);
  }
}

void StdinLine::Leave(std::size_t unused) {
  if (mode_ == Mode::kSeek && unused > 0) {
    // A failed seek leaves the input where it is: nothing better can be done.
    lseek(fd_, -static_cast<off_t>(unused), SEEK_CUR);
  } else if (mode_ == Mode::kPeek) {
    Take(peeked_ - unused);
  }
}

}  // namespace velmaron
