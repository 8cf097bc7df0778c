// The directory engine's file system on Windows. The named folder and every
// folder below it are reached through handles (folder_way.h): listed through
// their own handle, opened relative to their parent's and checked to be what
// the parent listed, never by a path. Paths and names are UTF-8 on our side
// and UTF-16 on the system's, so no name is lost to a code page; a path
// outside the named tree is opened in the \\?\ form, past 260 characters.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/disk_interface.h"
#include "platform/win32/disk/folder_way.h"
#include "platform/win32/disk/long_path.h"
#include "platform/win32/disk/named_folder.h"
#include "platform/win32/disk/reparse_rule.h"
#include "platform/win32/disk/system_root.h"
#include "platform/win32/disk/walk_threads.h"
#include "platform/win32/file_time.h"
#include "text/wide_text.h"
#include "time/dos_date.h"

namespace velmaron {

namespace {

// The local DOS time of a file time; kNoEntryTime when it cannot be packed
// (before 1980 or after 2107 once made local).
TDosDate LocalDosTime(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME fields;
  WORD date = 0, time = 0;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &fields)) {
    return kNoEntryTime;
  }
  // Checked here because not every implementation of FileTimeToDosDateTime
  // refuses such years; some wrap the year field into a false date instead.
  if (!IsDosYear(fields.wYear) || !FileTimeToDosDateTime(&local, &date, &time)) {
    return kNoEntryTime;
  }
  return (static_cast<TDosDate>(date) << 16) | time;
}

// A file time with its local DOS date; the instant a setting gives is that
// date made UTC again, as the system's own calls make it.
TMoment MomentOfFileTime(const FILETIME& utc) {
  TMoment moment;
  moment.Exact = InstantOfFileTime(utc);
  if (!NearDosWindow(moment.Exact.Seconds)) return TMoment{kNoEntryTime, moment.Exact};
  moment.Local = LocalDosTime(utc);
  FILETIME whole;
  if (moment.Local == kNoEntryTime || !UtcFileTimeOfLocalDate(moment.Local, whole))
    return TMoment{kNoEntryTime, moment.Exact};
  moment.Whole = InstantOfFileTime(whole).Seconds;
  return moment;
}

void Fill(const WIN32_FIND_DATAW& data, TSearchRec& rec) {
  rec.Name = Utf8FromWide(data.cFileName);
  rec.Attr = data.dwFileAttributes;
  rec.Time = MomentOfFileTime(data.ftLastWriteTime);
}

// A failure whose error code got lost still has to read as a failure.
int ErrorOf(DWORD code) { return code != 0 ? static_cast<int>(code) : ERROR_GEN_FAILURE; }

// The end of a search, or what a failed one means: no entries, else the error.
int SearchEnd(DWORD code) { return code == ERROR_NO_MORE_FILES ? kNoEntries : ErrorOf(code); }

bool IsPlainFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string SystemMessage(DWORD code, DWORD language) {
  wchar_t text[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      code, language, text, sizeof text / sizeof text[0], nullptr);
  std::string message = Utf8FromWide(std::wstring_view(text, length));
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// The failure of a search for a reason of the named directory's.
int Failure(std::uint32_t code) { return static_cast<int>(code); }

// One search with the wide find functions, closed with the object; the
// first entry comes with the search's opening and waits for the first Next.
class FindListing final : public EntryListing {
 public:
  FindListing(HANDLE handle, const ListingRequest& request, const WIN32_FIND_DATAW& first)
      : handle_(handle), request_(request), first_(first) {}
  ~FindListing() override { ::FindClose(handle_); }
  FindListing(const FindListing&) = delete;
  FindListing& operator=(const FindListing&) = delete;

  // The times come with every entry of the find data, so they are always filled.
  int Next(TSearchRec& rec) override {
    WIN32_FIND_DATAW data;
    for (;;) {
      if (firstWaiting_) {
        data = first_;
        firstWaiting_ = false;
      } else if (!FindNextFileW(handle_, &data)) {
        return SearchEnd(GetLastError());
      }
      if (!Qualifies(data.dwFileAttributes, request_.attrs)) continue;
      Fill(data, rec);
      // A name the run leaves out counts as hidden.
      if (!IsDotEntry(rec.Name) && Qualifies(rec.Attr | LeftOutBit(request_, rec.Name), request_.attrs))
        return 0;
    }
  }

 private:
  const HANDLE handle_;
  const ListingRequest request_;
  const WIN32_FIND_DATAW first_;
  bool firstWaiting_ = true;
};

// The entries of a folder of the named tree, as its handle listed them. A
// folder the walk does not enter (a reparse point's) is given as a plain
// entry, with its own time, as Linux gives a link.
class WayListing final : public EntryListing {
 public:
  WayListing(std::shared_ptr<const FolderListing> listing, const ListingRequest& request)
      : listing_(std::move(listing)), request_(request) {}

  int Next(TSearchRec& rec) override {
    while (next_ < listing_->Entries.size()) {
      const FolderEntry& entry = listing_->Entries[next_++];
      DWORD attributes = entry.Attributes;
      if (!EntersFolder(attributes, entry.ReparseTag)) attributes &= ~FILE_ATTRIBUTE_DIRECTORY;
      if (!Qualifies(attributes, request_.attrs)) continue;
      rec.Name = Utf8FromWide(entry.Name);
      // A name the run leaves out counts as hidden.
      if (!Qualifies(attributes | LeftOutBit(request_, rec.Name), request_.attrs)) continue;
      rec.Attr = attributes;
      rec.Time = MomentOfFileTime(entry.LastWrite);
      return 0;
    }
    return kNoEntries;
  }

 private:
  const std::shared_ptr<const FolderListing> listing_;
  const ListingRequest request_;
  std::size_t next_ = 0;
};

// A directory opened for setting its time, closed with the object.
class OpenedFolder final : public OpenedDirectory {
 public:
  OpenedFolder(HANDLE handle, std::shared_ptr<const NamedFolder> named)
      : handle_(handle), named_(std::move(named)) {}
  ~OpenedFolder() override { ::CloseHandle(handle_); }
  OpenedFolder(const OpenedFolder&) = delete;
  OpenedFolder& operator=(const OpenedFolder&) = delete;

  std::uint32_t SetLastWriteTime(const TMoment& moment) override {
    // No date at all; refuse it before anything is changed.
    if (!moment.HasDate()) return ERROR_INVALID_PARAMETER;
    // The directory and the entries its time comes from were reached before
    // this check, by a path that led into the named directory's tree then.
    if (named_) {
      if (const std::uint32_t moved = named_->Check(); moved != 0) return moved;
    }
    const FILETIME utc = FileTimeOfSeconds(moment.Whole);
    if (!SetFileTime(handle_, nullptr, nullptr, &utc))
      return static_cast<std::uint32_t>(ErrorOf(GetLastError()));
    return 0;
  }

  // Access is asked for when the folder is opened, which a listing does as
  // the run does; a volume's write protection or an ACL that allows opening
  // but not setting is not told before the setting itself.
  std::uint32_t ForeseenRefusal(const TMoment& moment) override {
    if (!moment.HasDate()) return ERROR_INVALID_PARAMETER;
    return named_ ? named_->Check() : 0;
  }

  std::uint32_t RestoreLastWriteTime(const TInstant& time) override {
    if (named_) {
      if (const std::uint32_t moved = named_->Check(); moved != 0) return moved;
    }
    const FILETIME utc = FileTimeOfInstant(time);
    if (!SetFileTime(handle_, nullptr, nullptr, &utc))
      return static_cast<std::uint32_t>(ErrorOf(GetLastError()));
    return 0;
  }

  std::uint32_t ReadState(DirectoryState& state) override {
    FILETIME current;
    FileIdentity identity;
    if (!GetFileTime(handle_, nullptr, nullptr, &current) || !IdentityOf(handle_, identity))
      return static_cast<std::uint32_t>(ErrorOf(GetLastError()));
    state.LastWrite = MomentOfFileTime(current);
    state.Identity = DirectoryIdentity{identity.Volume, identity.Number};
    return 0;
  }

 private:
  const HANDLE handle_;
  const std::shared_ptr<const NamedFolder> named_;
};

class Win32Disk final : public DiskInterface {
 public:
  Win32Disk() = default;
  explicit Win32Disk(std::shared_ptr<const NamedFolder> named)
      : named_(std::move(named)), way_(std::make_unique<FolderWay>(named_)) {}

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override {
    listing.reset();
    const bool below = IsBelowNamed(dir);
    if (below && named_->Failed() != 0) return Failure(named_->Failed());
    const int result = below ? ListBelow(dir, request, listing) : Search(dir, request, listing);
    const std::uint32_t moved = below ? Confirmed() : 0;
    if (moved == 0) return result;
    listing.reset();
    return Failure(moved);
  }

  // A directory named with a trailing separator gets no second one.
  void AppendChild(std::string& dir, const std::string& name) const override {
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
    dir += name;
  }

  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override {
    opened.reset();
    const bool below = IsBelowNamed(dir);
    if (below && named_->Failed() != 0) return named_->Failed();
    const HANDLE handle = below ? OpenBelow(dir) : OpenForSetting(dir);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<std::uint32_t>(ErrorOf(GetLastError()));
    auto folder = std::make_unique<OpenedFolder>(handle, named_);
    if (const std::uint32_t moved = below ? Confirmed() : 0; moved != 0) return moved;
    opened = std::move(folder);
    return 0;
  }

  // English where the system has it, as the program's own words beside it;
  // else the system's language; else the number in plain words.
  std::string ErrorText(std::uint32_t code) const override {
    if (code == kNamedFolderReplaced) return "the directory was moved away or replaced during the run";
    if (code == kFolderReplaced) return "no longer the directory its parent listed (replaced during the run)";
    std::string message = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (message.empty()) message = SystemMessage(code, 0);
    return message.empty() ? "system error " + std::to_string(code) : message;
  }

  bool IsResourceLimit(std::uint32_t code) const override {
    return code == ERROR_TOO_MANY_OPEN_FILES || code == ERROR_NOT_ENOUGH_MEMORY ||
           code == ERROR_OUTOFMEMORY || code == ERROR_NO_SYSTEM_RESOURCES;
  }

 private:
  bool IsBelowNamed(const std::string& dir) const { return named_ && named_->Paths().IsBelowNamed(dir); }

  // Checked after this disk's first search or open, so that a walk into
  // another tree stops at its start; later, each time set checks again.
  std::uint32_t Confirmed() {
    if (confirmed_) return named_->Failed();
    confirmed_ = true;
    return named_->Check();
  }

  const LongPaths& Paths() const { return named_ ? named_->Paths() : unnamed_; }

  // A folder of the named tree, listed through its handle once while this
  // disk's way passes it; the named plain file has no entries.
  int ListBelow(const std::string& dir, const ListingRequest& request,
                std::unique_ptr<EntryListing>& listing) {
    DWORD error = 0;
    FolderWay::Level* level = way_->Locate(dir, error);
    if (level == nullptr) return Failure(error);
    if (!named_->IsFolder() && level->Name.empty()) {
      listing = std::make_unique<NoEntries>();
      return 0;
    }
    if ((error = way_->Listed(*level)) != 0) return Failure(error);
    listing = std::make_unique<WayListing>(level->Listing, request);
    return 0;
  }

  // Read access for GetFileTime, write access for SetFileTime, on the very
  // folder the way holds.
  HANDLE OpenBelow(const std::string& dir) {
    DWORD error = 0;
    HANDLE handle = INVALID_HANDLE_VALUE;
    FolderWay::Level* level = way_->Locate(dir, error);
    if (level != nullptr) error = way_->OpenForSetting(*level, handle);
    if (error == 0) return handle;
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }

  int Search(const std::string& dir, const ListingRequest& request, std::unique_ptr<EntryListing>& listing) {
    const std::wstring pattern = Paths().Of(dir.empty() ? std::string("*.*") : dir + "\\*.*");
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(pattern.c_str(), &data);
    if (handle != INVALID_HANDLE_VALUE) {
      listing = std::make_unique<FindListing>(handle, request, data);
      return 0;
    }
    const DWORD code = GetLastError();
    // Nothing matched at all (a drive's empty root), or a named plain file,
    // which has no entries rather than a failed search.
    if (code == ERROR_FILE_NOT_FOUND || IsPlainFile(Paths().Of(dir))) {
      listing = std::make_unique<NoEntries>();
      return 0;
    }
    return SearchEnd(code);
  }

  // Write access for SetFileTime; backup semantics is what lets CreateFile
  // open a directory at all; sharing so that others may keep it open.
  HANDLE OpenForSetting(const std::string& dir) {
    const HANDLE handle =
        CreateFileW(Paths().Of(dir).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    // A device named by mistake gets no time.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      ::CloseHandle(handle);
      SetLastError(kNotDirectoryOrFile);
      return INVALID_HANDLE_VALUE;
    }
    return handle;
  }

  std::shared_ptr<const NamedFolder> named_;  // none: paths read as typed
  std::unique_ptr<FolderWay> way_;            // this disk's way down the named tree
  LongPaths unnamed_;
  bool confirmed_ = false;  // the named path checked since this disk's first use
};

// The named directory held open for the whole run. Every call of a disk names
// its path in full: a worker needs its own searches, and the named directory
// as the tree opened it, never opened again by name.
class Win32NamedTree final : public NamedTree {
 public:
  explicit Win32NamedTree(const std::string& dir)
      : named_(std::make_shared<const NamedFolder>(dir)), namedAsTyped_(dir), disk_(named_) {}
  DiskInterface& Disk() override { return disk_; }
  std::size_t WalkThreads() const override { return WalkThreadsFor(namedAsTyped_); }
  bool IsFileSystemRoot() const override {
    return named_->Failed() == 0 && IsSystemDriveRoot(named_->Identity());
  }
  void StayOnFileSystem() override {}
  std::unique_ptr<DiskInterface> WorkerDisk(std::size_t) override {
    return std::make_unique<Win32Disk>(named_);
  }

 private:
  const std::shared_ptr<const NamedFolder> named_;
  const std::string namedAsTyped_;
  Win32Disk disk_;
};

}  // namespace

std::unique_ptr<NamedTree> OpenNamedTree(const std::string& dir) {
  return std::make_unique<Win32NamedTree>(dir);
}

}  // namespace velmaron
