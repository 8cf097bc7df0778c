// The root of the drive that holds Windows, which a walk with /S refuses as
// the POSIX build refuses "/": its folders' times cannot be got back.
#pragma once

#include "platform/win32/disk/file_identity.h"

namespace velmaron {

// Whether `folder` is the root of the drive that holds the Windows folder
// (GetWindowsDirectoryW): compared by volume and file number, however the
// folder was named ("C:\", "\\?\C:\", "C:\Windows\..", a link to it, a
// drive letter given to the same folder). False where that root cannot be
// found or opened.
bool IsSystemDriveRoot(const FileIdentity& folder);

}  // namespace velmaron
