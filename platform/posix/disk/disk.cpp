#include "platform/posix/disk/disk.h"

#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/disk_interface.h"
#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/walk_threads.h"

namespace velmaron {
namespace {

// A named plain file is held by an O_PATH descriptor, which futimens does not
// take: it is set through /proc, which needs no more than ownership; where
// /proc is not mounted, through a descriptor opened on its name and found to
// be the file held, never by the name alone.
int ApplyToPlainFile(int pathFd, const std::string& path, const timespec times[2]) {
  const std::string viaProc = "/proc/self/fd/" + std::to_string(pathFd);
  if (utimensat(AT_FDCWD, viaProc.c_str(), times, 0) == 0) return 0;
  if (errno != ENOENT) return errno;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat held;
  struct stat opened;
  int error = fd < 0 ? errno : 0;
  if (error == 0 && (fstat(pathFd, &held) != 0 || fstat(fd, &opened) != 0)) error = errno;
  if (error == 0 && (held.st_dev != opened.st_dev || held.st_ino != opened.st_ino)) error = ENOENT;
  if (error == 0 && futimens(fd, times) != 0) error = errno;
  if (fd >= 0) close(fd);
  return error;
}

}  // namespace

// Always in English, as the program's own words beside it are, whatever the
// locale the settings were read from.
std::string PosixDisk::ErrorText(std::uint32_t code) const {
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
  const int error = static_cast<int>(code);
  const char* text = plain != nullptr ? strerror_l(error, plain) : strerror(error);
  return text != nullptr ? text : "error " + std::to_string(code);
}

// A directory named with a trailing "/" gets no second one before a name.
void PosixDisk::AppendChild(std::string& dir, const std::string& name) const {
  if (dir.empty() || dir.back() != '/') dir += '/';
  dir += name;
}

// "/" however it is spelled ("//", "/..", a link to it), and whatever the
// name has come to mean since: the directory as it was opened.
bool PosixDisk::NamedIsFileSystemRoot() const {
  const DirectoryWindow::Level* named = lister_.Named();
  struct stat root;
  return named != nullptr && stat("/", &root) == 0 && named->dev == root.st_dev && named->ino == root.st_ino;
}

std::size_t PosixDisk::WalkThreads() const {
  const DirectoryWindow::Level* named = lister_.Named();
  return named != nullptr && named->fd >= 0 ? WalkThreadsFor(named->fd) : 1;
}

// A named plain file is searched like a directory without entries, and opened
// like one through a descriptor that neither reads nor blocks; a device, FIFO
// or socket is never touched. notFound: why it could not be located as a
// directory. -1 when `path` is no such file, with the reason in error.
int PosixDisk::OpenNamedPlainFile(const std::string& path, int notFound, int& error) {
  error = notFound;
  const DirectoryWindow::Level* named = lister_.Named();
  if (notFound != ENOTDIR || (named != nullptr && named->name != path)) return -1;
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  struct stat st;
  if ((error = StatOpened(fd, st)) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    error = static_cast<int>(kNotDirectoryOrFile);
    return -1;
  }
  return fd;
}

int PosixDisk::List(const std::string& dir, const ListingRequest& request,
                    std::unique_ptr<EntryListing>& listing) {
  listing.reset();
  int error = 0;
  if (DirectoryLister::Level* level = lister_.Locate(dir, error))
    return lister_.List(*level, dir, request, listing);
  // Anything else named that is no directory fails as such.
  int plainError = 0;
  const int fd = OpenNamedPlainFile(dir, error, plainError);
  if (fd < 0) return error;
  close(fd);
  listing = std::make_unique<NoEntries>();
  return 0;
}

// A directory of the walk opened for setting: it goes back to its level in
// the window by its path, and the walk lets go of its hold on it once it is
// closed. A named plain file is held by a descriptor of its own.
class PosixDisk::OpenedLevel final : public OpenedDirectory {
 public:
  OpenedLevel(PosixDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {}
  ~OpenedLevel() override {
    if (pathFd_ >= 0) {
      close(pathFd_);
      --disk_.openPlainFiles_;
    }
    // Its time set (or kept), the walk needs the directory no more.
    if (located_) disk_.lister_.LetGo(key_);
  }
  OpenedLevel(const OpenedLevel&) = delete;
  OpenedLevel& operator=(const OpenedLevel&) = delete;

  void Locate(const HeldKey& key) {
    located_ = true;
    key_ = key;
  }
  void HoldPlainFile(int fd) {
    pathFd_ = fd;
    ++disk_.openPlainFiles_;
  }
  std::uint32_t SetLastWriteTime(const TMoment& moment) override;
  std::uint32_t ForeseenRefusal(const TMoment& moment) override;
  std::uint32_t ReadState(DirectoryState& state) override;
  std::uint32_t RestoreLastWriteTime(const TInstant& time) override;

 private:
  // The descriptor the setting goes through, or -1 and the error.
  int SettingDescriptor(int& error);

  std::uint32_t SetTime(const timespec& when);
  PosixDisk& disk_;
  const std::string path_;
  int pathFd_ = -1;
  bool located_ = false;  // a directory of the walk, held as key
  HeldKey key_;
};

std::uint32_t PosixDisk::Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) {
  opened.reset();
  auto level = std::make_unique<OpenedLevel>(*this, dir);
  int error = 0;
  if (const DirectoryLister::Level* located = lister_.Locate(dir, error)) {
    level->Locate(lister_.KeyOf(*located));
  } else {
    const int fd = OpenNamedPlainFile(dir, error, error);
    if (fd < 0) return static_cast<std::uint32_t>(error);
    level->HoldPlainFile(fd);
  }
  opened = std::move(level);
  return 0;
}

std::uint32_t PosixDisk::OpenedLevel::ReadState(DirectoryState& state) {
  int fd = pathFd_;
  if (fd < 0) {
    int error = 0;
    const DirectoryLister::Level* level = disk_.lister_.Locate(path_, error);
    if (level == nullptr) return static_cast<std::uint32_t>(error);
    fd = level->fd;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return static_cast<std::uint32_t>(errno != 0 ? errno : EIO);
  state.LastWrite = MomentOfFileTime(st.st_mtim);
  state.Identity = DirectoryIdentity{};
  state.Identity.Volume = static_cast<std::uint64_t>(st.st_dev);
  const auto inode = static_cast<std::uint64_t>(st.st_ino);
  std::memcpy(state.Identity.Number.data(), &inode, sizeof inode);
  return 0;
}

int PosixDisk::OpenedLevel::SettingDescriptor(int& error) {
  error = 0;
  if (pathFd_ >= 0) return pathFd_;
  const DirectoryLister::Level* level = disk_.lister_.Locate(path_, error);
  return level != nullptr ? level->fd : -1;
}

std::uint32_t PosixDisk::OpenedLevel::SetLastWriteTime(const TMoment& moment) {
  // No date fails before anything is touched.
  if (!moment.HasDate()) return EINVAL;
  return SetTime(timespec{static_cast<std::time_t>(moment.Whole), 0});
}

std::uint32_t PosixDisk::OpenedLevel::RestoreLastWriteTime(const TInstant& time) {
  return SetTime(timespec{static_cast<std::time_t>(time.Seconds), time.Nanoseconds});
}

std::uint32_t PosixDisk::OpenedLevel::SetTime(const timespec& when) {
  int error = 0;
  if (pathFd_ >= 0) {
    struct stat held;
    if ((error = IdentityOf(pathFd_, held)) != 0) return static_cast<std::uint32_t>(error);
    error = disk_.timeSetting_.Set(pathFd_, held.st_dev, when, [this](const timespec times[2]) {
      return ApplyToPlainFile(pathFd_, path_, times);
    });
  } else if (const DirectoryLister::Level* level = disk_.lister_.Locate(path_, error)) {
    const int fd = level->fd;
    error = disk_.timeSetting_.Set(
        fd, level->dev, when, [fd](const timespec times[2]) { return futimens(fd, times) == 0 ? 0 : errno; });
  }
  return static_cast<std::uint32_t>(error);
}

// Asked of the very descriptor the setting would go through.
std::uint32_t PosixDisk::OpenedLevel::ForeseenRefusal(const TMoment& moment) {
  if (!moment.HasDate()) return EINVAL;
  int error = 0;
  const int fd = SettingDescriptor(error);
  if (fd < 0) return static_cast<std::uint32_t>(error);
  return static_cast<std::uint32_t>(disk_.foresight_.RefusalOf(fd, static_cast<std::time_t>(moment.Whole)));
}

}  // namespace velmaron
