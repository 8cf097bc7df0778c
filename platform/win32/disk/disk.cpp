// The directory engine's file system on Windows: the wide find functions for
// the listing, a backup-semantics handle for setting a directory's time. Paths
// and names are UTF-8 on our side and UTF-16 in the \\?\ form on the system's,
// so no name is lost to a code page and no path to the 260-character limit.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/disk_interface.h"
#include "platform/win32/disk/long_path.h"
#include "platform/win32/disk/named_folder.h"
#include "platform/win32/disk/walk_threads.h"
#include "platform/win32/file_time.h"
#include "text/wide_text.h"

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
  if (fields.wYear < 1980 || fields.wYear > 2107 || !FileTimeToDosDateTime(&local, &date, &time)) {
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

// The failure of a search or an open, with the reason where LastError finds it.
int Failure(std::uint32_t code) {
  SetLastError(code);
  return static_cast<int>(code);
}

THandle NoHandle(std::uint32_t code) {
  SetLastError(code);
  return -1;
}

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
      if (Qualifies(rec.Attr | LeftOutBit(request_, rec.Name), request_.attrs)) return 0;
    }
  }

 private:
  const HANDLE handle_;
  const ListingRequest request_;
  const WIN32_FIND_DATAW first_;
  bool firstWaiting_ = true;
};

class Win32Disk final : public DiskInterface {
 public:
  Win32Disk() = default;
  explicit Win32Disk(std::shared_ptr<const NamedFolder> named) : named_(std::move(named)) {}

  void OpenNamed(const std::string& dir) override {
    named_ = std::make_shared<const NamedFolder>(dir);
    namedAsTyped_ = dir;
  }

  std::size_t WalkThreads() const override { return named_ ? WalkThreadsFor(namedAsTyped_) : 1; }

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override {
    listing.reset();
    const bool below = IsBelowNamed(dir);
    if (below && named_->Failed() != 0) return Failure(named_->Failed());
    const int result = Search(dir, request, listing);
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

  THandle OpenDirectory(const std::string& dir) override {
    const bool below = IsBelowNamed(dir);
    if (below && named_->Failed() != 0) return NoHandle(named_->Failed());
    const HANDLE handle = Open(dir);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const std::uint32_t moved = below ? Confirmed() : 0;
    if (moved != 0) {
      ::CloseHandle(handle);
      return NoHandle(moved);
    }
    return reinterpret_cast<THandle>(handle);
  }

  int SetLastWriteTime(THandle handle, const TMoment& moment) override {
    // No date at all; refuse it before anything is changed.
    if (!moment.HasDate()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return ERROR_INVALID_PARAMETER;
    }
    // The directory and the entries its time comes from were reached before
    // this check, by a path that led into the named directory's tree then.
    if (named_) {
      if (const std::uint32_t moved = named_->Check(); moved != 0) return Failure(moved);
    }
    const FILETIME utc = FileTimeOfSeconds(moment.Whole);
    if (!SetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &utc))
      return ErrorOf(GetLastError());
    return 0;
  }

  TMoment GetLastWriteTime(THandle handle) override {
    FILETIME current;
    if (!GetFileTime(reinterpret_cast<HANDLE>(handle), nullptr, nullptr, &current)) return TMoment{};
    return MomentOfFileTime(current);
  }

  std::uint32_t NoDateError() const override { return ERROR_INVALID_PARAMETER; }

  std::uint32_t LastError() const override { return GetLastError(); }

  // English where the system has it, as the program's own words beside it;
  // else the system's language; else the number in plain words.
  std::string ErrorText(std::uint32_t code) const override {
    if (code == kNamedFolderReplaced) return "the directory was moved away or replaced during the run";
    std::string message = SystemMessage(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (message.empty()) message = SystemMessage(code, 0);
    return message.empty() ? "system error " + std::to_string(code) : message;
  }

  bool IsResourceLimit(std::uint32_t code) const override {
    return code == ERROR_TOO_MANY_OPEN_FILES || code == ERROR_NOT_ENOUGH_MEMORY ||
           code == ERROR_OUTOFMEMORY || code == ERROR_NO_SYSTEM_RESOURCES;
  }

  void CloseHandle(THandle handle) override {
    if (handle > 0) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
  }

  // Every call names its path in full: a worker needs its own searches, and
  // the named directory as this disk opened it, never opened again by name.
  std::unique_ptr<DiskInterface> WorkerDisk(const std::string&, std::size_t) override {
    return std::make_unique<Win32Disk>(named_);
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
      SetLastError(code);
      listing = std::make_unique<NoEntries>();
      return 0;
    }
    return SearchEnd(code);
  }

  // Write access for SetFileTime; backup semantics is what lets CreateFile
  // open a directory at all; sharing so that others may keep it open.
  HANDLE Open(const std::string& dir) {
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

  std::shared_ptr<const NamedFolder> named_;  // none until OpenNamed: paths read as typed
  std::string namedAsTyped_;
  LongPaths unnamed_;
  bool confirmed_ = false;  // the named path checked since this disk's first use
};

}  // namespace

std::unique_ptr<DiskInterface> OpenDisk() { return std::make_unique<Win32Disk>(); }

}  // namespace velmaron
