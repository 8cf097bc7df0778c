/*
 * Keeps the disk as a map from slash-joined path to node, with the root under the empty path; each
 * node holds its children's names in the order they were added, which is the order a search
 * returns them. Listings, opened directories and named trees are inner classes that keep a
 * reference to the disk, so they must not outlive it. Listings and opened directories raise a
 * counter when made and lower it when destroyed, so a test can check that every handle was closed.
 * Injected errors are looked up by path before any work is done.
 */
#include "support/memory_disk.h"

#include <cstring>

namespace velmaron::testing {
namespace {

// The path up to the last slash, or the root "" for a top-level name: "a/b/c" gives "a/b", and "a"
// gives "".
std::string ParentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void MemoryDisk::Add(const std::string& path, std::uint32_t attr, TDosDate time) {
  // at() throws std::out_of_range when the parent was never added, so parents must be added first.
  // Adding the same path twice lists its name twice and replaces the node with a new id.
  nodes_.at(ParentOf(path)).children.push_back(NameOf(path));
  nodes_[path] = Node{attr, time, std::nullopt, {}, nextId_++};
}

void MemoryDisk::AddFile(const std::string& path, const TMoment& moment) {
  Add(path, faArchive, moment.Local);
  // The node keeps the given moment, so MomentOf returns it instead of converting the DOS date.
  nodes_.at(path).moment = moment;
}

TMoment MemoryDisk::UtcMoment(TDosDate date) {
  // kNoEntryTime gives an empty moment instead of a conversion.
  if (date == kNoEntryTime) return TMoment{};
  const std::optional<std::int64_t> seconds = ReadingSeconds(date);
  if (!seconds) throw EConvertError("Invalid DOS date and time");
  return MomentAt(TInstant{*seconds, 0}, 0, false);
}

// Converted as the search hands it out, so that a bad date fails inside the walk.
TMoment MemoryDisk::MomentOf(const std::string& path) const {
  const Node& node = nodes_.at(path);
  return node.moment ? *node.moment : UtcMoment(node.time);
}

void MemoryDisk::AddDir(const std::string& path, TDosDate time, std::uint32_t extraAttr) {
  Add(path, faDirectory | extraAttr, time);
}

void MemoryDisk::AddFile(const std::string& path, TDosDate time, std::uint32_t extraAttr) {
  Add(path, faArchive | extraAttr, time);
}

void MemoryDisk::AppendChild(std::string& dir, const std::string& name) const {
  // A slash is added only after a non-empty directory that lacks one: "" and "a" give "a", and "a"
  // and "b" give "a/b".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += name;
}

// One search of a directory, counted while it is open.
class MemoryDisk::MemoryListing final : public EntryListing {
 public:
  MemoryListing(MemoryDisk& disk, std::string dir, const ListingRequest& request)
      : disk_(disk), dir_(std::move(dir)), request_(request) {
    ++disk_.openSearches_;
  }
  ~MemoryListing() override { --disk_.openSearches_; }

  int Next(TSearchRec& rec) override {
    const Node& dir = disk_.nodes_.at(dir_);
    // "." and ".." come first from a system's search, as here, and are left
    // out as every disk leaves them out.
    static const char* const kDots[] = {".", ".."};
    // Indexes 0 and 1 stand for "." and ".." ahead of the children, so a directory with three
    // children is walked through indexes 0 to 4. next_ advances past skipped entries as well, so
    // the next call resumes after them.
    while (next_ < dir.children.size() + 2) {
      const std::size_t i = next_++;
      const std::string& name = i < 2 ? kDots[i] : dir.children[i - 2];
      if (IsDotEntry(name)) continue;
      const std::string path = disk_.ChildPath(dir_, name);
      const Node& node = disk_.nodes_.at(path);
      if (!Qualifies(node.attr | LeftOutBit(request_, name), request_.attrs)) continue;
      rec.Name = name;
      rec.Attr = node.attr;
      rec.Time = disk_.MomentOf(path);
      return 0;
    }
    // Once past the last child, every further call returns kNoEntries.
    return kNoEntries;
  }

 private:
  MemoryDisk& disk_;
  const std::string dir_;
  const ListingRequest request_;
  std::size_t next_ = 0;
};

int MemoryDisk::List(const std::string& dir, const ListingRequest& request,
                     std::unique_ptr<EntryListing>& listing) {
  // The out-parameter is cleared first, so after any error the caller holds no listing.
  listing.reset();
  const auto node = nodes_.find(dir);
  if (node == nodes_.end()) return static_cast<int>(kNotFound);
  // A file lists nothing instead of failing.
  if ((node->second.attr & faDirectory) == 0) {
    listing = std::make_unique<NoEntries>();
    return 0;
  }
  // A search error takes precedence over a time error, and a time error fails only requests that
  // read entry times.
  if (const auto error = searchErrors_.find(dir); error != searchErrors_.end()) {
    return static_cast<int>(error->second);
  }
  if (const auto error = timeErrors_.find(dir);
      error != timeErrors_.end() && request.times == EntryTimes::Read) {
    return static_cast<int>(error->second);
  }
  listing = std::make_unique<MemoryListing>(*this, dir, request);
  return 0;
}

// A directory opened for setting, counted while it is open.
class MemoryDisk::MemoryDirectory final : public OpenedDirectory {
 public:
  MemoryDirectory(MemoryDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {
    ++disk_.openDirectories_;
  }
  ~MemoryDirectory() override { --disk_.openDirectories_; }

  std::uint32_t SetLastWriteTime(const TMoment& moment) override {
    // As the real platforms do, no date is refused with "invalid parameter"
    // before anything else.
    if (!moment.HasDate()) return kNoDate;
    if (const auto error = disk_.setErrors_.find(path_); error != disk_.setErrors_.end())
      return error->second;
    Node& node = disk_.nodes_.at(path_);
    node.time = moment.Local;
    node.moment = moment.Settled();
    disk_.setLog_.push_back(path_ + "=" + std::to_string(moment.Local));
    return 0;
  }
  // Only RefuseSet makes this return an error; after FailSet alone it returns 0, even though the
  // set itself then fails.
  std::uint32_t ForeseenRefusal(const TMoment& moment) override {
    if (!moment.HasDate()) return kNoDate;
    const auto error = disk_.foreseenErrors_.find(path_);
    return error != disk_.foreseenErrors_.end() ? error->second : 0;
  }
  // The memory disk is UTC: an instant given back is a moment at offset 0.
  std::uint32_t RestoreLastWriteTime(const TInstant& time) override {
    if (const auto error = disk_.setErrors_.find(path_); error != disk_.setErrors_.end())
      return error->second;
    Node& node = disk_.nodes_.at(path_);
    node.moment = MomentAt(time, 0, false);
    node.time = node.moment->Local;
    // Restores are logged with "<" and the seconds, so a test can tell them from sets, which are
    // logged with "=".
    disk_.setLog_.push_back(path_ + "<" + std::to_string(time.Seconds));
    return 0;
  }
  std::uint32_t ReadState(DirectoryState& state) override {
    state.LastWrite = disk_.MomentOf(path_);
    const std::uint64_t id = disk_.nodes_.at(path_).id;
    // The identity is zeroed, then the node's 64-bit id is copied into the start of its number on
    // volume 1, so two distinct nodes never give the same identity.
    state.Identity = DirectoryIdentity{};
    state.Identity.Volume = 1;
    std::memcpy(state.Identity.Number.data(), &id, sizeof id);
    return 0;
  }

 private:
  MemoryDisk& disk_;
  const std::string path_;
};

std::uint32_t MemoryDisk::Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) {
  opened.reset();
  // Any existing node opens, file or directory, and a missing path reports kNotFound even when an
  // open error was set for it.
  if (!nodes_.count(dir)) return kNotFound;
  if (const auto error = openErrors_.find(dir); error != openErrors_.end()) return error->second;
  opened = std::make_unique<MemoryDirectory>(*this, dir);
  return 0;
}

// The tree a run is named on: one thread, no workers, as a disk without them.
class MemoryDisk::MemoryTree final : public NamedTree {
 public:
  explicit MemoryTree(MemoryDisk& disk) : disk_(disk) {}
  DiskInterface& Disk() override { return disk_; }
  std::size_t WalkThreads() const override { return 1; }
  bool IsFileSystemRoot() const override {
    // Compares the most recently opened named directory with the marked root; the result is false
    // when no root is marked.
    return disk_.fileSystemRoot_ && disk_.openedNamed_.back() == *disk_.fileSystemRoot_;
  }
  void StayOnFileSystem() override {}
  std::unique_ptr<DiskInterface> WorkerDisk(std::size_t) override { return nullptr; }

 private:
  MemoryDisk& disk_;
};

std::unique_ptr<NamedTree> MemoryDisk::OpenNamed(const std::string& dir) {
  // Each call is recorded, duplicates included, before the tree is made, so IsFileSystemRoot
  // always has a last entry to read.
  openedNamed_.push_back(dir);
  return std::make_unique<MemoryTree>(*this);
}

std::string MemoryDisk::ErrorText(std::uint32_t code) const {
  switch (code) {
    case kNotFound: return "The system cannot find the path specified";
    case kAccessDenied: return "Access is denied";
    case kTooManyOpenFiles: return "The system cannot open the file";
    case kNoDate: return "The parameter is incorrect";
    // Codes without text of their own come back as "error N".
    default: return "error " + std::to_string(code);
  }
}

}  // namespace velmaron::testing
