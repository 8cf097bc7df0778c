// The directory engine's file system on Windows: the wide find functions for
// the listing, a backup-semantics handle for setting a directory's time. Paths
// and names are UTF-8 on our side and UTF-16 in the \\?\ form on the system's,
// so no name is lost to a code page and no path to the 260-character limit.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/disk_interface.h"
#include "platform/win32/disk/long_path.h"
#include "platform/win32/disk/named_folder.h"
#include "platform/win32/file_time.h"
#include "platform/win32/text/wide_text.h"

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

class Win32Disk final : public DiskInterface {
 public:
  Win32Disk() = default;
  explicit Win32Disk(std::shared_ptr<const NamedFolder> named) : named_(std::move(named)) {}
  ~Win32Disk() override {
    for (const auto& search : searches_) ::FindClose(reinterpret_cast<HANDLE>(search.first));
  }

  void OpenNamed(const std::string& dir) override { named_ = std::make_shared<const NamedFolder>(dir); }

  int FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes, TSearchRec& rec) override {
    rec.Handle = -1;
    const bool below = IsBelowNamed(dir);
    if (below && named_->Failed() != 0) return Failure(named_->Failed());
    const int result = Search(dir, attrs, rec);
    const std::uint32_t moved = below ? Confirmed() : 0;
    if (moved == 0) return result;
    FindClose(rec);
    return Failure(moved);
  }

  int FindNext(TSearchRec& rec) override {
    const auto search = searches_.find(rec.Handle);
    if (search == searches_.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return ERROR_INVALID_HANDLE;
    }
    WIN32_FIND_DATAW data;
    while (FindNextFileW(reinterpret_cast<HANDLE>(rec.Handle), &data)) {
      if (Qualifies(data.dwFileAttributes, search->second)) {
        Fill(data, rec);
        return 0;
      }
    }
    return SearchEnd(GetLastError());
  }

  void FindClose(TSearchRec& rec) override {
    // Looked up rather than trusted, so a second close (or one on a copy of
    // rec) never hands the system a stale handle.
    const auto search = searches_.find(rec.Handle);
    if (search != searches_.end()) {
      ::FindClose(reinterpret_cast<HANDLE>(search->first));
      searches_.erase(search);
    }
    rec.Handle = -1;
  }

  void AppendChild(std::string& dir, const std::string& name) const override {
    dir += '\\';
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

  // The times come with every entry of the find data, so they are always filled.
  int Search(const std::string& dir, std::uint32_t attrs, TSearchRec& rec) {
    const std::wstring pattern = Paths().Of(dir.empty() ? std::string("*.*") : dir + "\\*.*");
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      // Nothing matched at all (a drive's empty root), or a named plain file,
      // which has no entries rather than a failed search.
      if (code == ERROR_FILE_NOT_FOUND || IsPlainFile(Paths().Of(dir))) {
        SetLastError(code);
        return kNoEntries;
      }
      return SearchEnd(code);
    }
    rec.Handle = reinterpret_cast<std::intptr_t>(handle);
    searches_[rec.Handle] = attrs;
    if (Qualifies(data.dwFileAttributes, attrs)) {
      Fill(data, rec);
      return 0;
    }
    const int result = FindNext(rec);
    if (result != 0) {
      // Nothing qualified: the caller gets no search to close.
      const DWORD code = GetLastError();
      FindClose(rec);
      SetLastError(code);
    }
    return result;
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

  std::map<std::intptr_t, std::uint32_t> searches_;  // open find handle -> asked attributes
  std::shared_ptr<const NamedFolder> named_;         // none until OpenNamed: paths read as typed
  LongPaths unnamed_;
  bool confirmed_ = false;  // the named path checked since this disk's first use
};

}  // namespace

std::unique_ptr<DiskInterface> OpenDisk() { return std::make_unique<Win32Disk>(); }

}  // namespace velmaron
