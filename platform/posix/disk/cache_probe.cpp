#include "platform/posix/disk/cache_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace velmaron {
namespace {

constexpr std::int64_t kSlowCallNanoseconds = 50'000;
constexpr int kMostExamined = 64;

std::int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

bool AnswersFromCache(int dirFd) {
  // The walk's own directory opened again, its access time left alone where
  // allowed. Not a copy of the walk's descriptor: that would share its read
  // position, and the walk reads its listing from the start without a
  // rewind. The probe runs only on local file systems, where an open is no
  // round trip.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  int fd = openat(dirFd, ".", kFlags | O_NOATIME);
  if (fd < 0 && errno == EPERM) fd = openat(dirFd, ".", kFlags);
  DIR* listing = fd >= 0 ? fdopendir(fd) : nullptr;
  if (listing == nullptr) {
    if (fd >= 0) close(fd);
    return false;
  }
  // Only the entries' examinations are timed, which is what the threads
  // overlap: the first open and listing of a process pay for its own start
  // (memory, symbols) as well.
  int slow = 0;
  int examined = 0;
  while (slow < 2 && examined < kMostExamined) {
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    struct stat st;
    const std::int64_t start = Now();
    fstatat(dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
    slow += Now() - start > kSlowCallNanoseconds;
    ++examined;
  }
  closedir(listing);
  return slow < 2;
}

}  // namespace velmaron
