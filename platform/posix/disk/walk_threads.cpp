#include "platform/posix/disk/walk_threads.h"

#include <sys/vfs.h>

#include <cstdint>

#include "platform/posix/disk/cache_probe.h"

namespace velmaron {
namespace {

// Enough to keep a share's round trips overlapping; more only queue up.
constexpr std::size_t kRemoteThreads = 32;
// A local disk whose cache is cold answers each lstat from the device: a few
// threads keep several reads in flight (about twice as fast as one on these
// machines, bench/cold_cache_bench.sh). Where the cache answers, one thread
// walks as fast and spends no processor time handing work around.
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

}  // namespace

std::size_t WalkThreadsFor(int dirFd) {
  struct statfs fs;
  if (fstatfs(dirFd, &fs) != 0) return kLocalThreads;
  if (WaitsOnRoundTrips(static_cast<std::uint32_t>(fs.f_type))) return kRemoteThreads;
  return AnswersFromCache(dirFd) ? 1 : kLocalThreads;
}

}  // namespace velmaron
