// The file-system seam of the directory engine: one real implementation per
// platform, an in-memory one for tests, and the listing's preview in front of
// either. Every call returns its own result: 0 or the error code that kept it
// from its work, and what it made through its out-parameter. Nothing is asked
// afterwards, and nothing is left open that its object does not close.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "time/moment.h"

namespace velmaron {

inline constexpr std::uint32_t faReadOnly = 0x01;
inline constexpr std::uint32_t faHidden = 0x02;
inline constexpr std::uint32_t faSysFile = 0x04;
inline constexpr std::uint32_t faDirectory = 0x10;
inline constexpr std::uint32_t faArchive = 0x20;

// Whether a search for `asked` returns an entry of `attrs`: hidden, system and
// directory entries only when their bit was asked for.
constexpr bool Qualifies(std::uint32_t attrs, std::uint32_t asked) {
  return (attrs & (faHidden | faSysFile | faDirectory) & ~asked) == 0;
}

// "." and "..", which a system's search delivers and which are never the
// directory's own entries: every listing leaves them out, here and only here.
constexpr bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// An entry's local time that cannot be packed (outside 1980..2107 in local time).
inline constexpr TDosDate kNoEntryTime = 0;

struct TSearchRec {
  std::string Name;
  std::uint32_t Attr = 0;
  TMoment Time;  // filled only by listings that ask for times; no date
                 // when it cannot be packed (outside 1980..2107 locally)
  // Time holds the instant alone (Exact): the listing found it far enough
  // inside 1980..2107 that it has a date in any zone, and left its local
  // reading to be worked out (MomentOfInstant) only for the entry that decides.
  bool LocalLeftOut = false;
};

// What a listing gives when no (more) entry qualifies; any other nonzero
// result is the system's error code.
inline constexpr int kNoEntries = -1;

enum class EntryTimes { Skip, Read };

// Whether a run leaves an entry of this name out (--exclude).
using NameTest = std::function<bool(std::string_view name)>;

// Names of entries whose times the caller knows already: a listing may give
// such a directory without reading its time (its Time then has no date).
class KnownTimes {
 public:
  virtual bool Contains(std::string_view name) const = 0;

 protected:
  ~KnownTimes() = default;
};

// What a listing is to give: the entries that qualify for attrs (hidden,
// system and directory entries only when their bit is asked for), their
// times when asked for; `known` names directories whose time need not be read.
struct ListingRequest {
  std::uint32_t attrs = 0;
  EntryTimes times = EntryTimes::Skip;
  const KnownTimes* known = nullptr;
  const NameTest* leftOut = nullptr;  // an entry it names counts as hidden
};

// The hidden bit an entry of this name gets from the request: a name left out
// counts as hidden, so it gives no time and is never entered.
inline std::uint32_t LeftOutBit(const ListingRequest& request, std::string_view name) {
  return request.leftOut != nullptr && (*request.leftOut)(name) ? faHidden : 0;
}

// The entries of one directory in the order of the search, without "." and
// "..", read while the object lives: a walk keeps one open per level on its
// way down.
class EntryListing {
 public:
  virtual ~EntryListing() = default;
  // 0 and the next qualifying entry in rec, kNoEntries at the end, else the
  // error that kept the rest from being read.
  virtual int Next(TSearchRec& rec) = 0;
};

// The listing of what has no entries, a named plain file.
class NoEntries final : public EntryListing {
 public:
  int Next(TSearchRec&) override { return kNoEntries; }
};

// Which file an opened directory is: its device and inode number on POSIX,
// its volume serial number and file ID on Windows (the 128-bit one where the
// system has it).
struct DirectoryIdentity {
  std::uint64_t Volume = 0;
  std::array<unsigned char, 16> Number{};
  bool operator==(const DirectoryIdentity&) const = default;
};

// What an opened directory holds right now, exactly as its file system keeps it.
struct DirectoryState {
  TMoment LastWrite;  // the exact instant, beside its local DOS date (none outside 1980..2107)
  DirectoryIdentity Identity;
};

// A directory opened for changing its time (a named plain file is opened
// alike); closed with the object.
class OpenedDirectory {
 public:
  virtual ~OpenedDirectory() = default;
  // Sets the last-write time to the moment's instant (Whole): 0, else the
  // error code. A moment without date fails with the platform's "invalid
  // parameter" before anything is touched, on every disk.
  virtual std::uint32_t SetLastWriteTime(const TMoment& moment) = 0;
  // The error SetLastWriteTime(moment) would return, told without writing
  // anything: a moment without date, a file system that refuses or cannot
  // hold the time. 0 where the setting would be made, and where a refusal
  // cannot be told for sure (the setting stays the judge): never an error the
  // setting itself would not have.
  virtual std::uint32_t ForeseenRefusal(const TMoment& moment) = 0;
  // 0 and its last-write time and identity, else the error that kept them.
  virtual std::uint32_t ReadState(DirectoryState& state) = 0;
  // Gives back a last-write time ReadState read, to the nanosecond the file
  // system keeps, with no rounding and no window of years (an undo): 0, else
  // the error code.
  virtual std::uint32_t RestoreLastWriteTime(const TInstant& time) = 0;
};

// The error of a named path that is neither a directory nor a plain file (a
// device, a FIFO, a socket), which is never touched. Bit 29 marks a code of
// the program's own on Windows, and lies far above any errno value.
inline constexpr std::uint32_t kNotDirectoryOrFile = 0x20000001;
// The error of a setting the file system answered with success but did not
// keep: the time read back afterwards is another.
inline constexpr std::uint32_t kTimeNotKept = 0x20000003;

class DiskInterface {
 public:
  virtual ~DiskInterface() = default;
  // 0 and the listing of dir (a named plain file has no entries), else the
  // error that kept dir from being opened or its entries from being read, and
  // no listing.
  virtual int List(const std::string& dir, const ListingRequest& request,
                   std::unique_ptr<EntryListing>& listing) = 0;
  // 0 and dir opened for changing its time, else the error that kept it
  // (kNotDirectoryOrFile for a device or the like), and nothing opened.
  virtual std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) = 0;
  // dir becomes the path of the entry `name` inside it, in place: a walk
  // keeps one path and goes down and back up it, however deep.
  virtual void AppendChild(std::string& dir, const std::string& name) const = 0;
  // The path of the entry `name` inside dir, as a new string.
  std::string ChildPath(const std::string& dir, const std::string& name) const {
    std::string path = dir;
    AppendChild(path, name);
    return path;
  }
  // The system's words for an error code, without a closing full stop.
  virtual std::string ErrorText(std::uint32_t code) const = 0;
  // Whether the code says the process or the system ran out of something
  // (memory, descriptors): what could not be read may be readable, so a walk
  // stops there rather than pass it over as one the user may not read.
  virtual bool IsResourceLimit(std::uint32_t code) const = 0;
};

// The directory a run is named on, opened once, before anything else is done
// with it: its disk and the disks of its workers reach it and every directory
// below it through that opening, never by its name again, so a directory
// renamed into its place meanwhile is never walked. One that could not be
// opened is failed by every later search and open of it. The front end holds
// it for the whole run.
class NamedTree {
 public:
  virtual ~NamedTree() = default;
  // The disk of the run's own thread.
  virtual DiskInterface& Disk() = 0;
  // How many threads suit a walk of the tree, asked of the directory as it
  // was opened: one where the disk answers from memory, more where each call
  // waits on a device, many where it is a round trip (a network share).
  virtual std::size_t WalkThreads() const = 0;
  // Whether the directory opened is the root of the whole file system: never
  // where it could not be opened, or where the platform has no such root.
  virtual bool IsFileSystemRoot() const = 0;
  // From now on a subdirectory on another file system than the named
  // directory's counts for nothing, on this tree's disk and on the workers'
  // made afterwards: it is neither searched for, entered nor set. Where the
  // platform has no such notion nothing changes.
  virtual void StayOnFileSystem() = 0;
  // A disk of its own for one of `workers` threads that walk the tree beside
  // each other: it reaches every directory below the named one as Disk()
  // would, from the opening and never through a link, and the workers
  // together keep to the descriptors the run may use. Nothing where that many
  // cannot share what there is. The workers of one walk share what the tree
  // hands them while any of their disks is left.
  virtual std::unique_ptr<DiskInterface> WorkerDisk(std::size_t workers) = 0;
};

// Opens the directory a run is named on in the platform's real file system.
std::unique_ptr<NamedTree> OpenNamedTree(const std::string& dir);

}  // namespace velmaron
