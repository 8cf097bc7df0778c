#include "platform/posix/disk/free_descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <cstdint>

#include "platform/disk_interface.h"

namespace velmaron {
namespace {

// The descriptors in use: counted in /proc/self/fd (a few calls), else probed
// one by one below the limit, up to a few thousand, where the count no longer
// matters.
rlim_t UsedDescriptors(rlim_t limit) {
  if (DIR* fds = opendir("/proc/self/fd")) {
    rlim_t used = 0;
    while (const dirent* entry = readdir(fds)) used += !IsDotEntry(entry->d_name);
    closedir(fds);
    return used > 0 ? used - 1 : 0;  // less the listing's own
  }
  const rlim_t probed = limit < 4096 ? limit : 4096;
  rlim_t used = 0;
  for (rlim_t fd = 0; fd < probed; ++fd) used += fcntl(static_cast<int>(fd), F_GETFD) != -1;
  return used;
}

}  // namespace

std::size_t FreeDescriptors() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  const rlim_t used = UsedDescriptors(limit.rlim_cur);
  return used < limit.rlim_cur ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}

}  // namespace velmaron
