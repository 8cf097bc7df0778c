#include "platform/posix/disk/walk_threads.h"

#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "platform/posix/disk/cache_probe.h"

namespace velmaron {
namespace {

// Enough to keep a share's round trips overlapping; more only queue up.
constexpr std::size_t kRemoteThreads = 32;
// A local disk whose cache is cold answers each lstat from the device: a few
// threads keep several reads in flight (about twice as fast as one on these
// machines, bench/cold_cache_bench.sh). Where the cache answers, the walk
// waits on nothing but the processor: a thread more helps only with a core
// to run on, and as many as are idle are taken, up to the same few.
constexpr std::size_t kLocalThreads = 4;

// File systems where every call may wait on a network or another process.
bool WaitsOnRoundTrips(std::uint32_t type) {
  switch (type) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE (sshfs, rclone, cloud drives)
    case 0x01021997:  // 9p
    case 0x00C36400:  // Ceph
    case 0x5346414F:  // AFS
    case 0x6B414653:  // kAFS
    case 0x73757245:  // Coda
    case 0x564C:      // NCP
    case 0x47504653:  // GPFS
    case 0x0BD00BD0:  // Lustre
      return true;
    default: return false;
  }
}

// Threads runnable on the whole system right now, this one among them (the
// fourth field of /proc/loadavg, "running/total"): the load average of the
// last minute where it cannot be read.
double RunnableNow() {
  if (FILE* file = fopen("/proc/loadavg", "re")) {
    double average = 0;
    long running = 0;
    const int read = fscanf(file, "%lf %*f %*f %ld/", &average, &running);
    fclose(file);
    if (read == 2 && running >= 1) return static_cast<double>(running);
  }
  double average = 0;
  return getloadavg(&average, 1) == 1 ? average + 1 : 1;
}

// The cores this process may run on that other work leaves idle now: at
// least one, the walk's own.
std::size_t IdleCores() {
  cpu_set_t allowed;
  long cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
  if (cores <= 0) cores = sysconf(_SC_NPROCESSORS_ONLN);
  if (cores <= 1) return 1;
  const double busy = RunnableNow() - 1;
  const double idle = static_cast<double>(cores) - busy;
  return idle < 1.5 ? 1 : static_cast<std::size_t>(idle + 0.5);
}

}  // namespace

std::size_t WalkThreadsFor(int dirFd) {
  struct statfs fs;
  if (fstatfs(dirFd, &fs) != 0) return kLocalThreads;
  if (WaitsOnRoundTrips(static_cast<std::uint32_t>(fs.f_type))) return kRemoteThreads;
  return AnswersFromCache(dirFd) ? std::min(IdleCores(), kLocalThreads) : kLocalThreads;
}

}  // namespace velmaron
