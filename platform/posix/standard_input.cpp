#include "platform/posix/standard_input.h"

#ifdef __linux__
#include <fcntl.h>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether a call that failed should simply be made again: interrupted, or on
// a non-blocking descriptor that has nothing yet ("nothing yet" is not an
// empty line).
bool Retry(int fd) {
  if (errno == EINTR) return true;
  return (errno == EAGAIN || errno == EWOULDBLOCK) && WaitReadable(fd);
}

// One read(2) that waits for input also on a non-blocking descriptor.
ssize_t ReadWaiting(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n >= 0 || !Retry(fd)) return n;
  }
}

}  // namespace

DescriptorStdin::~DescriptorStdin() {
  if (peekPipe_[0] >= 0) close(peekPipe_[0]);
  if (peekPipe_[1] >= 0) close(peekPipe_[1]);
}

StdinDevice::Kind DescriptorStdin::Probe() {
  if (lseek(fd_, 0, SEEK_CUR) != -1) return Kind::kSeekable;
#ifdef __linux__
  // tee(2) copies what a pipe holds without taking it out: a private pipe
  // receives the copy, and the input loses only the bytes the line used.
  struct stat st;
  if (fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode) && pipe2(peekPipe_, O_CLOEXEC) == 0)
    return Kind::kPeekable;
#endif
  return Kind::kOther;
}

std::size_t DescriptorStdin::Read(char* buffer, std::size_t capacity) {
  const ssize_t n = ReadWaiting(fd_, buffer, capacity);
  if (n < 0) error_ = static_cast<std::uint32_t>(errno);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

StdinDevice::Peeked DescriptorStdin::Peek(char* buffer, std::size_t capacity) {
#ifdef __linux__
  for (;;) {
    const ssize_t n = tee(fd_, peekPipe_[1], capacity, 0);
    if (n >= 0) return {Look::kServed, ReadPeekCopy(buffer, static_cast<std::size_t>(n))};
    if (!Retry(fd_)) return {Look::kUnable, 0};
  }
#else
  (void)buffer;
  (void)capacity;
  return {Look::kUnable, 0};
#endif
}

// The `count` bytes a tee has just put into the private pipe; 0 when they
// could not all be had.
std::size_t DescriptorStdin::ReadPeekCopy(char* buffer, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    const ssize_t part = ReadWaiting(peekPipe_[0], buffer + got, count - got);
    if (part < 0) error_ = static_cast<std::uint32_t>(errno);
    if (part <= 0) return 0;
    got += static_cast<std::size_t>(part);
  }
  return got;
}

void DescriptorStdin::SeekBack(std::size_t count) { lseek(fd_, -static_cast<off_t>(count), SEEK_CUR); }

}  // namespace velmaron
