// Opening a name inside a folder that is held open: the name is looked up in
// that very folder (the handle), not along a path that may have come to lead
// elsewhere, and a reparse point (junction, symbolic link, mount point) is
// opened itself, never followed.
#pragma once

#include <windows.h>

#include <string_view>

namespace velmaron {

// `name` inside the folder `parent` is open on, with `access`; an empty name
// opens the parent itself once more. folderOnly: a plain file there fails.
// 0 with the handle in `opened`, else the Win32 error.
DWORD OpenRelative(HANDLE parent, std::wstring_view name, ACCESS_MASK access, bool folderOnly,
                   HANDLE& opened);

}  // namespace velmaron
