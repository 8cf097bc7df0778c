// Which folders a walk goes into. A folder that carries a reparse point
// (a junction, a directory symbolic link, a volume mounted on it) leads
// somewhere else, maybe out of the tree or round in a loop: like a link on
// Linux it is an entry with its own time, never entered. Cloud files'
// placeholders are reparse points too, yet real folders of this volume.
#pragma once

#include <windows.h>

namespace velmaron {

// Whether a folder listed with these attributes and reparse tag is walked:
// any folder without a reparse point; a cloud files placeholder only while
// its contents are on the disk (one whose opening would fetch them from the
// network is counted by its own time, as a link is).
bool EntersFolder(DWORD attributes, DWORD reparseTag);

}  // namespace velmaron
