#include "support/memory_disk.h"

namespace velmaron::testing {
namespace {

std::string ParentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::uint32_t kBadHandle = 6;

}  // namespace

void MemoryDisk::Add(const std::string& path, std::uint32_t attr, TDosDate time) {
  nodes_.at(ParentOf(path)).children.push_back(NameOf(path));
  nodes_[path] = Node{attr, time, std::nullopt, {}};
}

void MemoryDisk::AddFile(const std::string& path, const TMoment& moment) {
  Add(path, faArchive, moment.Local);
  nodes_.at(path).moment = moment;
}

TMoment MemoryDisk::UtcMoment(TDosDate date) {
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
    // "." and ".." come first, as a real search delivers them.
    static const char* const kDots[] = {".", ".."};
    while (next_ < dir.children.size() + 2) {
      const std::size_t i = next_++;
      if (i < 2) {
        rec.Name = kDots[i];
        rec.Attr = faDirectory;
        rec.Time = disk_.MomentOf(dir_);
        return 0;
      }
      const std::string& name = dir.children[i - 2];
      const std::string path = disk_.ChildPath(dir_, name);
      const Node& node = disk_.nodes_.at(path);
      if (!Qualifies(node.attr | LeftOutBit(request_, name), request_.attrs)) continue;
      rec.Name = name;
      rec.Attr = node.attr;
      rec.Time = disk_.MomentOf(path);
      return 0;
    }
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
  listing.reset();
  const auto node = nodes_.find(dir);
  if (node == nodes_.end()) return static_cast<int>(lastError_ = kNotFound);
  if ((node->second.attr & faDirectory) == 0) {
    listing = std::make_unique<NoEntries>();
    return 0;
  }
  if (const auto error = searchErrors_.find(dir); error != searchErrors_.end()) {
    return static_cast<int>(lastError_ = error->second);
  }
  if (const auto error = timeErrors_.find(dir);
      error != timeErrors_.end() && request.times == EntryTimes::Read) {
    return static_cast<int>(lastError_ = error->second);
  }
  listing = std::make_unique<MemoryListing>(*this, dir, request);
  return 0;
}

THandle MemoryDisk::OpenDirectory(const std::string& dir) {
  if (!nodes_.count(dir)) {
    lastError_ = kNotFound;
    return -1;
  }
  if (const auto error = openErrors_.find(dir); error != openErrors_.end()) {
    lastError_ = error->second;
    return -1;
  }
  const THandle handle = nextId_++;
  handles_[handle] = dir;
  return handle;
}

int MemoryDisk::SetLastWriteTime(THandle handle, const TMoment& moment) {
  const auto open = handles_.find(handle);
  if (open == handles_.end()) return static_cast<int>(lastError_ = kBadHandle);
  const std::string& path = open->second;
  if (const auto error = setErrors_.find(path); error != setErrors_.end()) {
    return static_cast<int>(lastError_ = error->second);
  }
  // As the real platforms do, no date (0) is refused with "invalid parameter".
  if (!moment.HasDate()) return static_cast<int>(lastError_ = kNoDate);
  Node& node = nodes_.at(path);
  node.time = moment.Local;
  node.moment = moment.Settled();
  setLog_.push_back(path + "=" + std::to_string(moment.Local));
  return 0;
}

TMoment MemoryDisk::GetLastWriteTime(THandle handle) {
  const auto open = handles_.find(handle);
  return open == handles_.end() ? TMoment{} : MomentOf(open->second);
}

std::string MemoryDisk::ErrorText(std::uint32_t code) const {
  switch (code) {
    case kNotFound: return "The system cannot find the path specified";
    case kAccessDenied: return "Access is denied";
    case kTooManyOpenFiles: return "The system cannot open the file";
    case kNoDate: return "The parameter is incorrect";
    default: return "error " + std::to_string(code);
  }
}

void MemoryDisk::CloseHandle(THandle handle) { handles_.erase(handle); }

}  // namespace velmaron::testing
