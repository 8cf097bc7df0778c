// A FUSE file system that shows a directory of this machine under another
// mount point, as sshfs, rclone and most network mounts would: the same tree,
// but no extended attributes (getxattr unimplemented, which the kernel turns
// into EOPNOTSUPP) or extended attributes that are always absent (ENODATA).
// Every request can be held for a fixed time to imitate a network round
// trip, and requests are served on several threads at once, as a network
// file system's are, unless -s is given.
//
//   velmaron_fuse_passthrough [--xattrs=none|empty] [--delay-ms=N] [--delay-us=N] [--log=FILE]
//                             [--readdirplus] [--ignore-rewind] [--drop-times=atime-omitted|all]
//                             SOURCE MOUNTPOINT [FUSE options: -f -s -o max_threads=N ...]
//
// --log appends one line per request ("getattr /a/b"), so that a test can
// count the round trips a program costs. --readdirplus hands every entry's
// attributes out with the listing, as a network file system that gets them
// in the same answer does (NFS, a FUSE share whose server lists with
// attributes): for as long as entry_timeout and attr_timeout allow, the
// kernel then answers for the entries without asking. Without -f the mount is ready when
// the command returns; fusermount3 -u MOUNTPOINT ends it.
//
// Two faults of real share clients can be had on purpose: --ignore-rewind
// lists an open directory once, and a listing asked again from its start
// through the same open directory comes back empty (smbnetfs); with
// --drop-times=atime-omitted a setting of the last-write time that leaves
// the access time out is answered with success and changes nothing
// (smbnetfs again), while one that gives both times is carried out; with
// --drop-times=all no setting of times is kept, as on a client that keeps
// times only where it cannot be asked.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct Options {
  const char* xattrs = nullptr;
  unsigned delayMs = 0;
  unsigned delayUs = 0;  // added to delayMs, for round trips shorter than a millisecond
  const char* log = nullptr;
  int readdirPlus = 0;
  int ignoreRewind = 0;
  const char* dropTimes = nullptr;
};

struct State {
  int sourceFd = -1;
  bool emptyXattrs = false;  // else getxattr is unimplemented
  std::chrono::microseconds delay{0};
  std::FILE* log = nullptr;
  std::mutex logMutex;
  bool readdirPlus = false;
  bool ignoreRewind = false;
  bool dropOmittedAtime = false;
  bool dropAllTimes = false;
};

State state;

// Every request pays the round trip, logged first so that a count taken
// after the program ends is complete.
void Request(const char* operation, const char* path, const char* detail = nullptr) {
  if (state.log != nullptr) {
    const std::lock_guard<std::mutex> lock(state.logMutex);
    std::fprintf(state.log, detail != nullptr ? "%s %s %s\n" : "%s %s\n", operation, path, detail);
    std::fflush(state.log);
  }
  if (state.delay.count() > 0) std::this_thread::sleep_for(state.delay);
}

// FUSE names everything from the mount's root ("/a/b"); the source is
// reached relative to its descriptor, which stays valid after daemonizing.
const char* Relative(const char* path) { return path[1] == '\0' ? "." : path + 1; }

int Result(int result) { return result < 0 ? -errno : result; }

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
  Request("getattr", path);
  return Result(fstatat(state.sourceFd, Relative(path), st, AT_SYMLINK_NOFOLLOW));
}

int ReadLink(const char* path, char* buffer, std::size_t size) {
  Request("readlink", path);
  const ssize_t length = readlinkat(state.sourceFd, Relative(path), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
  Request("opendir", path);
  const int fd = openat(state.sourceFd, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    return -error;
  }
  fi->fh = reinterpret_cast<std::uintptr_t>(dir);
  return 0;
}

// The whole listing in one answer, each entry with its type, so that the
// kernel hands out d_type as a local file system does.
int ReadWholeListing(DIR* dir, void* buffer, fuse_fill_dir_t fill) {
  if (!state.ignoreRewind) rewinddir(dir);
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) return -errno;
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) return 0;
  }
}

// A part of the listing from `offset` on, as much as the kernel's buffer
// takes, every entry with all its attributes. libfuse passes attributes on
// only for entries given with their offset (a listing answered whole is
// handed out without them), so each part is read from where the last ended.
int ReadListingWithAttributes(DIR* dir, off_t offset, void* buffer, fuse_fill_dir_t fill) {
  if (offset == 0) {
    if (!state.ignoreRewind) rewinddir(dir);
  } else {
    seekdir(dir, offset);
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) return -errno;
    struct stat st {};
    // An entry gone since it was listed is still listed, without attributes.
    const bool found = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found) {
      st.st_ino = entry->d_ino;
      st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    }
    const auto flags = found ? FUSE_FILL_DIR_PLUS : static_cast<fuse_fill_dir_flags>(0);
    if (fill(buffer, entry->d_name, &st, telldir(dir), flags) != 0) return 0;
  }
}

// With --readdirplus, a listing the kernel asks with attributes gets them.
int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* fi,
            fuse_readdir_flags flags) {
  const bool plus = (flags & FUSE_READDIR_PLUS) != 0;
  Request("readdir", path, plus ? "plus" : nullptr);
  DIR* dir = reinterpret_cast<DIR*>(fi->fh);
  if (state.readdirPlus && plus) return ReadListingWithAttributes(dir, offset, buffer, fill);
  return ReadWholeListing(dir, buffer, fill);
}

int ReleaseDir(const char* path, fuse_file_info* fi) {
  Request("releasedir", path);
  closedir(reinterpret_cast<DIR*>(fi->fh));
  return 0;
}

int MakeDir(const char* path, mode_t mode) {
  Request("mkdir", path);
  return Result(mkdirat(state.sourceFd, Relative(path), mode));
}

int Unlink(const char* path) {
  Request("unlink", path);
  return Result(unlinkat(state.sourceFd, Relative(path), 0));
}

int RemoveDir(const char* path) {
  Request("rmdir", path);
  return Result(unlinkat(state.sourceFd, Relative(path), AT_REMOVEDIR));
}

int Symlink(const char* target, const char* path) {
  Request("symlink", path);
  return Result(symlinkat(target, state.sourceFd, Relative(path)));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  Request("rename", from, to);
  if (flags != 0) return -EINVAL;
  return Result(renameat(state.sourceFd, Relative(from), state.sourceFd, Relative(to)));
}

int ChangeMode(const char* path, mode_t mode, fuse_file_info*) {
  Request("chmod", path);
  return Result(fchmodat(state.sourceFd, Relative(path), mode, 0));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  Request("truncate", path);
  if (fi != nullptr) return Result(ftruncate(static_cast<int>(fi->fh), size));
  const int fd = openat(state.sourceFd, Relative(path), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int result = Result(ftruncate(fd, size));
  close(fd);
  return result;
}

// Always by path: a directory's handle is a DIR*, not a descriptor.
int SetTimes(const char* path, const timespec times[2], fuse_file_info*) {
  Request("utimens", path, times[0].tv_nsec == UTIME_OMIT ? "atime-omitted" : nullptr);
  if (state.dropAllTimes || (state.dropOmittedAtime && times[0].tv_nsec == UTIME_OMIT)) return 0;
  return Result(utimensat(state.sourceFd, Relative(path), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  Request("create", path);
  const int fd = openat(state.sourceFd, Relative(path), fi->flags | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Open(const char* path, fuse_file_info* fi) {
  Request("open", path);
  const int fd = openat(state.sourceFd, Relative(path), fi->flags | O_CLOEXEC);
  if (fd < 0) return -errno;
  fi->fh = static_cast<std::uint64_t>(fd);
  return 0;
}

int Read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* fi) {
  Request("read", path);
  return Result(static_cast<int>(pread(static_cast<int>(fi->fh), buffer, size, offset)));
}

int Write(const char* path, const char* buffer, std::size_t size, off_t offset, fuse_file_info* fi) {
  Request("write", path);
  return Result(static_cast<int>(pwrite(static_cast<int>(fi->fh), buffer, size, offset)));
}

int StatFs(const char* path, struct statvfs* st) {
  Request("statfs", path);
  return Result(fstatvfs(state.sourceFd, st));
}

int Release(const char* path, fuse_file_info* fi) {
  Request("release", path);
  close(static_cast<int>(fi->fh));
  return 0;
}

// The two ways a file system without Windows attributes answers: it has no
// extended attributes at all, or it has none by that name.
int NoAttribute() { return state.emptyXattrs ? -ENODATA : -ENOSYS; }

int GetXattr(const char* path, const char* name, char*, std::size_t) {
  Request("getxattr", path, name);
  return NoAttribute();
}

int ListXattr(const char* path, char*, std::size_t) {
  Request("listxattr", path);
  return state.emptyXattrs ? 0 : -ENOSYS;
}

int SetXattr(const char* path, const char* name, const char*, std::size_t, int) {
  Request("setxattr", path, name);
  return state.emptyXattrs ? -ENOTSUP : -ENOSYS;
}

int RemoveXattr(const char* path, const char* name) {
  Request("removexattr", path, name);
  return NoAttribute();
}

// Inode numbers of the source, as a network file system passes on the
// server's; the kernel may cache what it learns for the usual second.
// With --readdirplus every part of a listing comes with attributes, not
// only its first (the kernel's default guesses from the lookups in between):
// a share that lists with attributes lists all of them so.
void* Init(fuse_conn_info* connection, fuse_config* config) {
  config->use_ino = 1;
  if (state.readdirPlus) connection->want &= ~FUSE_CAP_READDIRPLUS_AUTO;
  return nullptr;
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.getattr = GetAttr;
  ops.readlink = ReadLink;
  ops.opendir = OpenDir;
  ops.readdir = ReadDir;
  ops.releasedir = ReleaseDir;
  ops.mkdir = MakeDir;
  ops.unlink = Unlink;
  ops.rmdir = RemoveDir;
  ops.symlink = Symlink;
  ops.rename = Rename;
  ops.chmod = ChangeMode;
  ops.truncate = Truncate;
  ops.utimens = SetTimes;
  ops.create = Create;
  ops.open = Open;
  ops.read = Read;
  ops.write = Write;
  ops.statfs = StatFs;
  ops.release = Release;
  ops.getxattr = GetXattr;
  ops.listxattr = ListXattr;
  ops.setxattr = SetXattr;
  ops.removexattr = RemoveXattr;
  return ops;
}

const fuse_opt kOptions[] = {
    {"--xattrs=%s", offsetof(Options, xattrs), 0},
    {"--delay-ms=%u", offsetof(Options, delayMs), 0},
    {"--delay-us=%u", offsetof(Options, delayUs), 0},
    {"--log=%s", offsetof(Options, log), 0},
    {"--readdirplus", offsetof(Options, readdirPlus), 1},
    {"--ignore-rewind", offsetof(Options, ignoreRewind), 1},
    {"--drop-times=%s", offsetof(Options, dropTimes), 0},
    FUSE_OPT_END,
};

std::string source;

// The first plain argument is the source; the second, the mount point, is
// left for FUSE.
int TakeSource(void*, const char* arg, int key, fuse_args*) {
  if (key != FUSE_OPT_KEY_NONOPT || !source.empty()) return 1;
  source = arg;
  return 0;
}

int Usage(const char* program, const char* problem) {
  std::fprintf(
      stderr,
      "%s: %s\nusage: %s [--xattrs=none|empty] [--delay-ms=N] [--delay-us=N] [--log=FILE] [--readdirplus] "
      "[--ignore-rewind] [--drop-times=atime-omitted|all] SOURCE MOUNTPOINT "
      "[-f] [-s] [-o max_threads=N]\n",
      program, problem, program);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  fuse_args args = FUSE_ARGS_INIT(argc, argv);
  Options options;
  if (fuse_opt_parse(&args, &options, kOptions, TakeSource) != 0) return Usage(argv[0], "bad options");
  if (source.empty()) return Usage(argv[0], "no source directory");
  const std::string xattrs = options.xattrs != nullptr ? options.xattrs : "none";
  if (xattrs != "none" && xattrs != "empty") return Usage(argv[0], "--xattrs is none or empty");
  state.emptyXattrs = xattrs == "empty";
  state.readdirPlus = options.readdirPlus != 0;
  state.ignoreRewind = options.ignoreRewind != 0;
  const std::string dropTimes = options.dropTimes != nullptr ? options.dropTimes : "";
  if (!dropTimes.empty() && dropTimes != "atime-omitted" && dropTimes != "all")
    return Usage(argv[0], "--drop-times is atime-omitted or all");
  state.dropOmittedAtime = dropTimes == "atime-omitted";
  state.dropAllTimes = dropTimes == "all";
  state.delay = std::chrono::milliseconds(options.delayMs) + std::chrono::microseconds(options.delayUs);
  state.sourceFd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state.sourceFd < 0) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], source.c_str(), std::strerror(errno));
    return 1;
  }
  if (options.log != nullptr) {
    state.log = std::fopen(options.log, "ae");
    if (state.log == nullptr) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], options.log, std::strerror(errno));
      return 1;
    }
  }
  const fuse_operations ops = Operations();
  const int status = fuse_main(args.argc, args.argv, &ops, nullptr);
  fuse_opt_free_args(&args);
  return status;
}
