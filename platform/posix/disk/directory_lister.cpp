#include "platform/posix/disk/directory_lister.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/disk/hidden_name.h"

namespace velmaron {
namespace {

// The hidden and system bits of a listed entry: a leading "." hides, and so
// do the bits where the file system keeps Windows attributes, and a name the
// run leaves out.
std::uint32_t HiddenBits(const ListedEntry& entry, const ListingRequest& request) {
  return (IsHiddenByName(entry.name) ? faHidden : 0) | entry.windowsAttributes |
         LeftOutBit(request, entry.name);
}

}  // namespace

DirectoryLister::Level* DirectoryLister::Locate(const std::string& path, int& error) {
  Level* level = window_.Locate(path);
  if (level == nullptr) error = window_.Error() != 0 ? window_.Error() : EIO;
  return level;
}

// The listing of the level just located as path: read once in a walk, by
// whichever thread searches the directory first, and taken from the walk's
// hold by the one that sets it. 0, else the reason it could not be read.
int DirectoryLister::ReadListing(Level& level, const std::string& path) {
  const std::size_t depth = window_.DepthOf(level);
  if (held_) {
    const auto held = held_->Find(window_.KeyOf(depth));
    if (held && held->dev == level.dev && held->ino == level.ino && held->listing) {
      level.listing = held->listing;
      return 0;
    }
  }
  // Read straight through a descriptor of the level's own, from its start:
  // fdopendir's fstat is a getattr round trip on a share without attribute
  // cache.
  if (!window_.Unread(depth)) return window_.Error() != 0 ? window_.Error() : EIO;
  level.unread = false;
  auto listing = std::make_shared<Listing>();
  // A lister serves one thread: one buffer for all its listings.
  if (listingBuffer_.empty()) listingBuffer_.resize(kListingBufferBytes);
  char* const buffer = listingBuffer_.data();
  for (;;) {
    const ssize_t filled = getdents64(level.fd, buffer, listingBuffer_.size());
    if (filled < 0) return errno != 0 ? errno : EIO;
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
  return 0;
}

// A search of one directory over the listing its level holds: it goes back
// to its directory by the level it was found at, never by its path (the walk
// searches only directories on its way down), and examines its entries
// itself, through the room's stat pool where there is one.
class DirectoryLister::Search final : public EntryListing {
 public:
  Search(DirectoryLister& room, const Level& level, const ListingRequest& request)
      : room_(room),
        depth_(room.window_.DepthOf(level)),
        dev_(level.dev),
        ino_(level.ino),
        listing_(level.listing),
        request_(request),
        fromLookup_(room.fuse_.Contains(level.dev)) {}

  int Next(TSearchRec& rec) override;

 private:
  bool NeedsExamining(const ListedEntry& entry) const;
  int Examine(std::size_t index, struct stat& st, int& entryError);
  int ExamineAhead(std::size_t from);
  Level* Reach(int& error);

  DirectoryLister& room_;
  const std::size_t depth_;  // the directory's level in the window, and with dev_ and ino_ its identity
  const dev_t dev_;
  const ino_t ino_;
  const std::shared_ptr<const Listing> listing_;
  const ListingRequest request_;
  const bool fromLookup_;  // its entries' attributes come with their lookup (StatEntry)
  std::size_t next_ = 0;
  // Entries examined ahead by the pool, in listing order, and the next to use.
  std::vector<std::size_t> aheadIndex_;
  std::vector<EntryStatPool::Examined> ahead_;
  std::size_t aheadNext_ = 0;
};

int DirectoryLister::List(Level& level, const std::string& path, const ListingRequest& request,
                          std::unique_ptr<EntryListing>& listing) {
  listing.reset();
  if (!level.listing) {
    if (const int error = ReadListing(level, path); error != 0) return error;
  }
  listing = std::make_unique<Search>(*this, level, request);
  return 0;
}

DirectoryLister::Level* DirectoryLister::Search::Reach(int& error) {
  DirectoryWindow& window = room_.window_;
  Level* level = window.LocateLevel(depth_, dev_, ino_);
  if (level == nullptr) error = window.Error() != 0 ? window.Error() : EIO;
  return level;
}

// Whether the search must lstat the entry: for its time, for a type the
// listing did not give, or for the device of a directory when the walk stays
// on one file system. Hidden entries the search does not want never are, so
// one that cannot be examined is never a reason to end the search; nor is a
// subdirectory whose time the caller knows (one the walk has just set, found
// on this file system).
bool DirectoryLister::Search::NeedsExamining(const ListedEntry& entry) const {
  if (!Qualifies(HiddenBits(entry, request_), request_.attrs)) return false;
  if (entry.type == DT_UNKNOWN) return true;
  if (entry.type == DT_DIR && request_.known != nullptr && request_.known->Contains(entry.name)) return false;
  return request_.times == EntryTimes::Read || (entry.type == DT_DIR && room_.stayOnFileSystem_);
}

// Examines the entries from `from` on that need it, up to a bounded number
// ahead, together through the pool: 0, or the reason the directory could not
// be reached.
int DirectoryLister::Search::ExamineAhead(std::size_t from) {
  constexpr std::size_t kMostAhead = 256;
  const Listing& listing = *listing_;
  aheadIndex_.clear();
  aheadNext_ = 0;
  std::vector<const char*> names;
  for (std::size_t i = from; i < listing.size() && names.size() < kMostAhead; ++i) {
    if (!NeedsExamining(listing[i])) continue;
    aheadIndex_.push_back(i);
    names.push_back(listing[i].name.c_str());
  }
  int error = 0;
  const Level* level = Reach(error);
  if (level == nullptr) return error;
  room_.statPool_->StatAll(level->fd, names, fromLookup_, ahead_);
  return 0;
}

// lstat of listing entry `index` into st, its errno in entryError: 0, else
// the reason the directory itself could not be reached.
int DirectoryLister::Search::Examine(std::size_t index, struct stat& st, int& entryError) {
  int error = 0;
  Level* level = nullptr;
  if (room_.statPool_) {
    if (aheadNext_ == aheadIndex_.size() || aheadIndex_[aheadNext_] != index) {
      if ((error = ExamineAhead(index)) != 0) return error;
    }
    const EntryStatPool::Examined& examined = ahead_[aheadNext_++];
    st = examined.st;
    entryError = examined.error;
  } else {
    if ((level = Reach(error)) == nullptr) return error;
    entryError = StatEntry(level->fd, listing_->at(index).name.c_str(), fromLookup_, st);
  }
  // A file system mounted on the entry keeps its own rules for what it holds:
  // its answer is asked for afresh unless it is FUSE as well.
  if (fromLookup_ && entryError == 0 && st.st_dev != dev_ && !room_.fuse_.Contains(st.st_dev)) {
    if (level == nullptr && (level = Reach(error)) == nullptr) return error;
    entryError = StatEntry(level->fd, listing_->at(index).name.c_str(), false, st);
  }
  return 0;
}

// The next entry that qualifies: hidden ones only when asked for, directories
// only when asked for. An entry's type and time are its own: a symbolic link
// is never a directory here, and a directory on another file system is no
// entry at all when the walk stays on one. An entry gone since the listing is
// passed over; one that cannot be examined ends the search with the reason,
// since a time taken from the others could be any.
int DirectoryLister::Search::Next(TSearchRec& rec) {
  const Listing& listing = *listing_;
  while (next_ < listing.size()) {
    const std::size_t index = next_++;
    const ListedEntry& entry = listing[index];
    bool isDir = entry.type == DT_DIR;
    TMoment time;
    bool localLeftOut = false;
    if (NeedsExamining(entry)) {
      struct stat st;
      int entryError = 0;
      if (const int error = Examine(index, st, entryError); error != 0) return error;
      if (entryError == ENOENT) continue;
      if (entryError != 0) return entryError;
      isDir = S_ISDIR(st.st_mode);
      // A mount point shows the mounted file system's device: it is left out.
      if (isDir && room_.stayOnFileSystem_ && st.st_dev != room_.window_.Named()->dev) continue;
      if (request_.times == EntryTimes::Read) {
        // Three readings of the zone an entry: worked out only for the one
        // that decides, unless the date itself is in doubt.
        localLeftOut = WellInsideDosWindow(st.st_mtim.tv_sec);
        time =
            localLeftOut ? TMoment{0, InstantOfFileTime(st.st_mtim), 0, false} : MomentOfFileTime(st.st_mtim);
      }
    }
    const std::uint32_t attrs = (isDir ? faDirectory : faArchive) | HiddenBits(entry, request_);
    if (!Qualifies(attrs, request_.attrs)) continue;
    rec.Name = entry.name;
    rec.Attr = attrs;
    rec.Time = time;
    rec.LocalLeftOut = localLeftOut;
    return 0;
  }
  return kNoEntries;
}

}  // namespace velmaron
