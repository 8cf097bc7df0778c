/* The floor for the walk: the least a program can do to set every directory
 * of a tree to the oldest time among its entries, subdirectories first. One
 * openat per directory, its listing read once (getdents64), one fstatat per
 * entry, one futimens per directory; a subdirectory's new time is the one
 * just set, never read again. Nothing printed, no threads.
 *
 *   floor_walk DIR */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

static int failed;

static int Earlier(const struct timespec* a, const struct timespec* b) {
  return a->tv_sec != b->tv_sec ? a->tv_sec < b->tv_sec : a->tv_nsec < b->tv_nsec;
}

/* Sets the directory open as fd, and returns its new time in *set. */
static int Walk(int fd, struct timespec* set) {
  DIR* dir = fdopendir(fd);
  if (dir == NULL) {
    close(fd);
    return -1;
  }
  struct timespec oldest = {0, 0};
  int any = 0;
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    struct stat st;
    if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    struct timespec time = st.st_mtim;
    if (S_ISDIR(st.st_mode)) {
      /* The listing's position is kept across the walk below. */
      const int child = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || Walk(child, &time) != 0) failed = 1;
    }
    if (!any || Earlier(&time, &oldest)) oldest = time;
    any = 1;
  }
  if (any) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {oldest.tv_sec, 0}};
    if (futimens(fd, times) != 0) failed = 1;
    set->tv_sec = oldest.tv_sec;
    set->tv_nsec = 0;
  }
  closedir(dir);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor_walk DIR\n");
    return 2;
  }
  /* A descriptor per level: as many as the hard limit allows. */
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct timespec set;
  if (fd < 0 || Walk(fd, &set) != 0) failed = 1;
  return failed;
}
