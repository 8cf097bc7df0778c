#include "platform/posix/disk/disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/disk_interface.h"
#include "platform/local_moment.h"
#include "platform/posix/disk/entry_stat.h"
#include "platform/posix/disk/hidden_name.h"
#include "platform/posix/disk/walk_threads.h"

namespace velmaron {
namespace {

TMoment MomentOfFileTime(const timespec& mtime) {
  return MomentOfInstant(TInstant{mtime.tv_sec, static_cast<std::int32_t>(mtime.tv_nsec)});
}

// The first free slot of searches or handles, a new one when all are taken.
template <typename Slot, typename IsFree>
std::size_t FreeSlot(std::vector<Slot>& slots, IsFree isFree) {
  std::size_t slot = 0;
  while (slot < slots.size() && !isFree(slots[slot])) ++slot;
  if (slot == slots.size()) slots.emplace_back();
  return slot;
}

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

PosixDisk::PosixDisk(std::size_t maxOpenLevels) : window_(maxOpenLevels) {}

PosixDisk::~PosixDisk() {
  for (Handle& handle : handles_) {
    if (handle.pathFd >= 0) close(handle.pathFd);
  }
}

int PosixDisk::Fail(int error) {
  lastError_ = error != 0 ? error : EIO;
  return lastError_;
}

std::uint32_t PosixDisk::LastError() const { return static_cast<std::uint32_t>(lastError_); }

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
  const DirectoryWindow::Level* named = window_.Named();
  struct stat root;
  return named != nullptr && stat("/", &root) == 0 && named->dev == root.st_dev && named->ino == root.st_ino;
}

std::size_t PosixDisk::WalkThreads() const {
  const DirectoryWindow::Level* named = window_.Named();
  return named != nullptr && named->fd >= 0 ? WalkThreadsFor(named->fd) : 1;
}

std::size_t PosixDisk::OpenDescriptors() const {
  std::size_t count = window_.OpenDescriptors();
  for (const Handle& handle : handles_) count += handle.pathFd >= 0;
  return count;
}

PosixDisk::Level* PosixDisk::Locate(const std::string& path) {
  Level* level = window_.Locate(path);
  if (level == nullptr) Fail(window_.Error());
  return level;
}

// A search goes back to its directory by the level it was found at, never by
// its path: the walk searches only directories on its way down.
PosixDisk::Level* PosixDisk::LocateSearched(const Search& search) {
  Level* level = window_.LocateLevel(search.depth, search.dev, search.ino);
  if (level == nullptr) Fail(window_.Error());
  return level;
}

// A named plain file is searched like a directory without entries, and opened
// like one through a descriptor that neither reads nor blocks; a device, FIFO
// or socket is never touched. -1 when `path` is no such file, with the reason.
int PosixDisk::OpenNamedPlainFile(const std::string& path) {
  const DirectoryWindow::Level* named = window_.Named();
  if (lastError_ != ENOTDIR || (named != nullptr && named->name != path)) return -1;
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  struct stat st;
  if (const int error = StatOpened(fd, st); error != 0) {
    Fail(error);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    Fail(static_cast<int>(kNotDirectoryOrFile));
    return -1;
  }
  return fd;
}

// The listing of the level just located as path: read once in a walk, by
// whichever thread searches the directory first, and taken from the walk's
// hold by the one that sets it.
bool PosixDisk::ReadListing(Level& level, const std::string& path) {
  const std::size_t depth = window_.DepthOf(level);
  if (held_) {
    const auto held = held_->Find(window_.KeyOf(depth));
    if (held && held->dev == level.dev && held->ino == level.ino && held->listing) {
      level.listing = held->listing;
      return true;
    }
  }
  // Read straight through a descriptor of the level's own, from its start:
  // fdopendir's fstat is a getattr round trip on a share without attribute
  // cache.
  if (!window_.Unread(depth)) {
    Fail(window_.Error());
    return false;
  }
  level.unread = false;
  auto listing = std::make_shared<Listing>();
  // A disk serves one thread: one buffer for all its listings.
  if (listingBuffer_.empty()) listingBuffer_.resize(kListingBufferBytes);
  char* const buffer = listingBuffer_.data();
  for (;;) {
    const ssize_t filled = getdents64(level.fd, buffer, listingBuffer_.size());
    if (filled < 0) {
      Fail(errno);
      return false;
    }
    if (filled == 0) break;
    for (ssize_t at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (IsDotEntry(entry->d_name)) continue;
      const std::uint32_t bits = windowsAttributes_.Of(level.fd, level.dev, path, entry->d_name);
      listing->push_back(ListedEntry{entry->d_name, entry->d_type, static_cast<std::uint8_t>(bits)});
    }
  }
  level.listing = std::move(listing);
  if (held_) held_->Keep(window_.KeyOf(depth), level.fd, level.dev, level.ino, level.listing);
  return true;
}

// A search of one directory, over the listing its level holds.
class PosixDisk::SearchListing final : public EntryListing {
 public:
  explicit SearchListing(PosixDisk& disk) : disk_(disk) {}
  int Next(TSearchRec& rec) override { return disk_.Advance(search, rec); }
  Search search;

 private:
  PosixDisk& disk_;
};

int PosixDisk::List(const std::string& dir, const ListingRequest& request,
                    std::unique_ptr<EntryListing>& listing) {
  listing.reset();
  Level* level = Locate(dir);
  if (level == nullptr) {
    // Anything else named that is no directory fails as such.
    const int error = lastError_;
    const int fd = OpenNamedPlainFile(dir);
    if (fd < 0) return Fail(error);
    close(fd);
    listing = std::make_unique<NoEntries>();
    return 0;
  }
  if (!level->listing && !ReadListing(*level, dir)) return lastError_;
  auto opened = std::make_unique<SearchListing>(*this);
  Search& search = opened->search;
  search.depth = window_.DepthOf(*level);
  search.ino = level->ino;
  search.listing = level->listing;
  search.request = request;
  search.dev = level->dev;
  search.fromLookup = fuseDevices_.Contains(level->dev);
  listing = std::move(opened);
  return 0;
}

// The hidden and system bits of a listed entry: a leading "." hides, and so
// do the bits where the file system keeps Windows attributes, and a name the
// run leaves out.
static std::uint32_t HiddenBits(const ListedEntry& entry, const ListingRequest& request) {
  return (IsHiddenByName(entry.name) ? faHidden : 0) | entry.windowsAttributes |
         LeftOutBit(request, entry.name);
}

// Whether the search must lstat the entry: for its time, for a type the
// listing did not give, or for the device of a directory when the walk stays
// on one file system. Hidden entries the search does not want never are, so
// one that cannot be examined is never a reason to end the search; nor is a
// subdirectory the walk has just set, whose time the walk knows and which it
// found on this file system.
bool PosixDisk::NeedsExamining(const Search& search, const ListedEntry& entry) const {
  const ListingRequest& request = search.request;
  if (!Qualifies(HiddenBits(entry, request), request.attrs)) return false;
  if (entry.type == DT_UNKNOWN) return true;
  if (entry.type == DT_DIR && request.settled != nullptr && request.settled->Find(entry.name) != nullptr)
    return false;
  return request.times == EntryTimes::Read || (entry.type == DT_DIR && stayOnFileSystem_);
}

// Examines the entries from `from` on that need it, up to a bounded number
// ahead, together through the pool: 0, or the reason the directory could not
// be reached.
int PosixDisk::ExamineAhead(Search& search, std::size_t from) {
  constexpr std::size_t kMostAhead = 256;
  const Listing& listing = *search.listing;
  search.aheadIndex.clear();
  search.aheadNext = 0;
  std::vector<const char*> names;
  for (std::size_t i = from; i < listing.size() && names.size() < kMostAhead; ++i) {
    if (!NeedsExamining(search, listing[i])) continue;
    search.aheadIndex.push_back(i);
    names.push_back(listing[i].name.c_str());
  }
  Level* level = LocateSearched(search);
  if (level == nullptr) return lastError_;
  statPool_->StatAll(level->fd, names, search.fromLookup, search.ahead);
  return 0;
}

// lstat of listing entry `index` into st, its errno in entryError: 0, else
// the reason the directory itself could not be reached.
int PosixDisk::Examine(Search& search, std::size_t index, struct stat& st, int& entryError) {
  Level* level = nullptr;
  if (statPool_) {
    if (search.aheadNext == search.aheadIndex.size() || search.aheadIndex[search.aheadNext] != index) {
      if (const int error = ExamineAhead(search, index); error != 0) return error;
    }
    const EntryStatPool::Examined& examined = search.ahead[search.aheadNext++];
    st = examined.st;
    entryError = examined.error;
  } else {
    if ((level = LocateSearched(search)) == nullptr) return lastError_;
    entryError = StatEntry(level->fd, search.listing->at(index).name.c_str(), search.fromLookup, st);
  }
  // A file system mounted on the entry keeps its own rules for what it holds:
  // its answer is asked for afresh unless it is FUSE as well.
  if (search.fromLookup && entryError == 0 && st.st_dev != search.dev && !fuseDevices_.Contains(st.st_dev)) {
    if (level == nullptr && (level = LocateSearched(search)) == nullptr) return lastError_;
    entryError = StatEntry(level->fd, search.listing->at(index).name.c_str(), false, st);
  }
  return 0;
}

// The next entry that qualifies: hidden ones only when asked for, directories
// only when asked for. An entry's type and time are its own: a symbolic link
// is never a directory here, and a directory on another file system is no
// entry at all when the walk stays on one. An entry gone since the listing is
// passed over; one that cannot be examined ends the search with the reason,
// since a time taken from the others could be any.
int PosixDisk::Advance(Search& search, TSearchRec& rec) {
  const Listing& listing = *search.listing;
  while (search.next < listing.size()) {
    const std::size_t index = search.next++;
    const ListedEntry& entry = listing[index];
    const std::uint32_t hidden = HiddenBits(entry, search.request);
    bool isDir = entry.type == DT_DIR;
    TMoment time;
    if (NeedsExamining(search, entry)) {
      struct stat st;
      int entryError = 0;
      if (const int error = Examine(search, index, st, entryError); error != 0) return error;
      if (entryError == ENOENT) continue;
      if (entryError != 0) return Fail(entryError);
      isDir = S_ISDIR(st.st_mode);
      // A mount point shows the mounted file system's device: it is left out.
      if (isDir && stayOnFileSystem_ && st.st_dev != window_.Named()->dev) continue;
      if (search.request.times == EntryTimes::Read) time = MomentOfFileTime(st.st_mtim);
    }
    const std::uint32_t attrs = (isDir ? faDirectory : faArchive) | hidden;
    if (!Qualifies(attrs, search.request.attrs)) continue;
    rec.Name = entry.name;
    rec.Attr = attrs;
    rec.Time = time;
    return 0;
  }
  return kNoEntries;
}

THandle PosixDisk::OpenDirectory(const std::string& dir) {
  Handle handle{dir, -1, true, false, {}};
  if (const Level* level = Locate(dir)) {
    handle.located = true;
    handle.key = window_.KeyOf(window_.DepthOf(*level));
  } else {
    handle.pathFd = OpenNamedPlainFile(dir);
    if (handle.pathFd < 0) return -1;
  }
  const std::size_t slot = FreeSlot(handles_, [](const Handle& taken) { return !taken.inUse; });
  handles_[slot] = std::move(handle);
  return static_cast<THandle>(slot + 1);
}

const PosixDisk::Handle* PosixDisk::OpenHandle(THandle handle) const {
  if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size() || !handles_[handle - 1].inUse) {
    return nullptr;
  }
  return &handles_[handle - 1];
}

std::uint32_t PosixDisk::NoDateError() const { return EINVAL; }

TMoment PosixDisk::GetLastWriteTime(THandle handle) {
  const Handle* open = OpenHandle(handle);
  if (open == nullptr) return TMoment{};
  int fd = open->pathFd;
  if (fd < 0) {
    const Level* level = Locate(open->path);
    if (level == nullptr) return TMoment{};
    fd = level->fd;
  }
  struct stat st;
  return fstat(fd, &st) == 0 ? MomentOfFileTime(st.st_mtim) : TMoment{};
}

int PosixDisk::SetLastWriteTime(THandle handle, const TMoment& moment) {
  const Handle* found = OpenHandle(handle);
  if (found == nullptr) return Fail(EBADF);
  const Handle& open = *found;
  // No date fails before anything is touched.
  if (!moment.HasDate()) return Fail(EINVAL);
  const auto seconds = static_cast<std::time_t>(moment.Whole);
  int error = 0;
  if (open.pathFd >= 0) {
    struct stat held;
    if (const int identityError = IdentityOf(open.pathFd, held); identityError != 0)
      return Fail(identityError);
    error = timeSetting_.Set(open.pathFd, held.st_dev, seconds, [&open](const timespec times[2]) {
      return ApplyToPlainFile(open.pathFd, open.path, times);
    });
  } else if (Level* level = Locate(open.path)) {
    const int fd = level->fd;
    error = timeSetting_.Set(fd, level->dev, seconds,
                             [fd](const timespec times[2]) { return futimens(fd, times) == 0 ? 0 : errno; });
  } else {
    return lastError_;
  }
  return error == 0 ? 0 : Fail(error);
}

void PosixDisk::CloseHandle(THandle handle) {
  if (handle <= 0 || static_cast<std::size_t>(handle) > handles_.size()) return;
  Handle& open = handles_[handle - 1];
  if (open.pathFd >= 0) close(open.pathFd);
  // Its time set (or kept), the walk needs the directory no more.
  if (held_ && open.located) held_->Forget(open.key);
  open = Handle{};
}

std::unique_ptr<DiskInterface> OpenDisk() { return std::make_unique<PosixDisk>(); }

}  // namespace velmaron
