// The file-system seam of the directory engine: one real implementation per
// platform, and an in-memory one for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/settled_times.h"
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

// "." and "..", which a search may deliver and which are never the
// directory's own entries.
constexpr bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// An entry's local time that cannot be packed (outside 1980..2107 in local time).
inline constexpr TDosDate kNoEntryTime = 0;

struct TSearchRec {
  std::string Name;
  std::uint32_t Attr = 0;
  TMoment Time;  // filled only by listings that ask for times; no date
                 // when it cannot be packed (outside 1980..2107 locally)
};

// What a listing gives when no (more) entry qualifies; any other nonzero
// result is the system's error code.
inline constexpr int kNoEntries = -1;

enum class EntryTimes { Skip, Read };

// Whether a run leaves an entry of this name out (--exclude).
using NameTest = std::function<bool(std::string_view name)>;

// What a listing is to give: the entries that qualify for attrs (hidden,
// system and directory entries only when their bit is asked for), their
// times when asked for; `settled` names entries whose time need not be read;
// an entry `leftOut` names counts as hidden.
struct ListingRequest {
  std::uint32_t attrs = 0;
  EntryTimes times = EntryTimes::Skip;
  const SettledTimes* settled = nullptr;
  const NameTest* leftOut = nullptr;
};

// The hidden bit an entry of this name gets from the request: a name left out
// counts as hidden, so it gives no time and is never entered.
inline std::uint32_t LeftOutBit(const ListingRequest& request, std::string_view name) {
  return request.leftOut != nullptr && (*request.leftOut)(name) ? faHidden : 0;
}

// The entries of one directory in the order of the search, read while the
// object lives: a walk keeps one open per level on its way down.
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

using THandle = std::intptr_t;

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
  // dir becomes the path of the entry `name` inside it, in place: a walk
  // keeps one path and goes down and back up it, however deep.
  virtual void AppendChild(std::string& dir, const std::string& name) const = 0;
  // The path of the entry `name` inside dir, as a new string.
  std::string ChildPath(const std::string& dir, const std::string& name) const {
    std::string path = dir;
    AppendChild(path, name);
    return path;
  }
  // A handle for changing dir's times: greater than 0, or 0 or less on failure
  // (the reason in LastError, kNotDirectoryOrFile for a device or the like).
  virtual THandle OpenDirectory(const std::string& dir) = 0;
  // Sets the last-write time to the moment's instant (Whole): 0, else the error code.
  virtual int SetLastWriteTime(THandle handle, const TMoment& moment) = 0;
  // The handle's last-write time as it is, exactly; a moment without date when it cannot be read.
  virtual TMoment GetLastWriteTime(THandle handle) = 0;
  // The error code SetLastWriteTime gives for a moment without date (no time to take).
  virtual std::uint32_t NoDateError() const = 0;
  // The error code of the last failed operation.
  virtual std::uint32_t LastError() const = 0;
  // The system's words for an error code, without a closing full stop.
  virtual std::string ErrorText(std::uint32_t code) const = 0;
  // Whether the code says the process or the system ran out of something
  // (memory, descriptors): what could not be read may be readable, so a walk
  // stops there rather than pass it over as one the user may not read.
  virtual bool IsResourceLimit(std::uint32_t code) const {
    (void)code;
    return false;
  }
  // Releases an open handle.
  virtual void CloseHandle(THandle handle) = 0;
  // From now on a subdirectory on another file system than the named
  // directory's counts for nothing: it is neither searched for, entered nor
  // set. Where the platform has no such notion nothing changes.
  virtual void StayOnFileSystem() {}
  // Opens the directory a run is named on, once, before anything else is
  // done with it: from then on this disk and its worker disks reach dir and
  // every directory below it through that opening, never by its name again,
  // so a directory renamed into its place meanwhile is never walked. One that
  // cannot be opened now is failed by every later search and open of dir.
  virtual void OpenNamed(const std::string& dir) { (void)dir; }
  // How many threads suit a walk of what OpenNamed opened, asked of the
  // directory as it was opened: one where the disk answers from memory, more
  // where each call waits on a device, many where it is a round trip (a
  // network share).
  virtual std::size_t WalkThreads() const { return 1; }
  // Whether what OpenNamed opened is the root of the whole file system: never
  // where it could not be opened, or where the platform has no such root.
  virtual bool NamedIsFileSystemRoot() const { return false; }
  // A disk of its own for one of `workers` threads that walk the tree named
  // root beside each other: it reaches every directory below root as this one
  // would, from the opening OpenNamed made and never through a link, and the workers together keep to the
  // descriptors this one may use. Nothing where the platform has no such disk,
  // or where that many cannot share what there is. The workers of one walk
  // share what this disk hands them while any of their disks is left.
  virtual std::unique_ptr<DiskInterface> WorkerDisk(const std::string& root, std::size_t workers) {
    (void)root;
    (void)workers;
    return nullptr;
  }
};

// The platform's real file system.
std::unique_ptr<DiskInterface> OpenDisk();

}  // namespace velmaron
