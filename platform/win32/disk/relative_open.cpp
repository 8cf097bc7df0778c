#include "platform/win32/disk/relative_open.h"

#include <winternl.h>

namespace velmaron {

namespace {

// NtCreateFile is the one documented call that opens relative to a handle
// (its RootDirectory); it is looked up in ntdll at run time, so the exe
// imports only what every Windows ships as a link library.
using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                          PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

struct NtCalls {
  NtCreateFileCall Create = nullptr;
  StatusToErrorCall ToError = nullptr;
};

template <typename Call>
Call Lookup(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const NtCalls& Calls() {
  static const NtCalls calls = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    NtCalls found;
    if (ntdll == nullptr) return found;
    found.Create = Lookup<NtCreateFileCall>(ntdll, "NtCreateFile");
    found.ToError = Lookup<StatusToErrorCall>(ntdll, "RtlNtStatusToDosError");
    return found;
  }();
  return calls;
}

// Others may go on reading, writing, renaming and deleting while the walk
// holds a folder: the identity check, not a lock, keeps the walk inside.
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Backup intent is what lets a folder be opened like a file; synchronous
// I/O is what the Win32 calls made on the handle expect.
constexpr ULONG kOptions =
    FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_OPEN_REPARSE_POINT;

}  // namespace

DWORD OpenRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, bool folderOnly,
                   HANDLE& opened) {
  opened = INVALID_HANDLE_VALUE;
  const NtCalls& calls = Calls();
  if (calls.Create == nullptr || calls.ToError == nullptr) return ERROR_CALL_NOT_IMPLEMENTED;
  if (name.size() * sizeof(wchar_t) > 0xFFFE) return ERROR_FILENAME_EXCED_RANGE;
  UNICODE_STRING text;
  text.Buffer = const_cast<PWSTR>(name.data());
  text.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES attributes;
  // The name exactly as the listing gave it: no case folding.
  InitializeObjectAttributes(&attributes, &text, 0, parent, nullptr);
  IO_STATUS_BLOCK status;
  HANDLE handle = nullptr;
  const NTSTATUS result =
      calls.Create(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, 0, kShareAll, FILE_OPEN,
                   kOptions | (folderOnly ? FILE_DIRECTORY_FILE : 0), nullptr, 0);
  if (result < 0) {
    const DWORD error = calls.ToError(result);
    return error != 0 ? error : ERROR_GEN_FAILURE;
  }
  opened = handle;
  return 0;
}

}  // namespace velmaron
