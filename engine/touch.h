// The directory timestamp engine: sets a directory's last-write time and, when
// asked, first that of every directory below it.
#pragma once

#include <string>

#include "engine/reporter.h"
#include "platform/disk_interface.h"
#include "platform/stamp.h"

namespace velmaron {

// Subdirectories are settled first, so the directory sees their new times.
// Stamp == MaxStamp derives each directory's time from its own entries. Every
// outcome goes to the reporter and the walk goes on, until the reporter says
// stop; an EConvertError from an entry's time passes out after every open
// search is closed.
void TouchDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir, bool Recurse,
                    bool Newest, TStamp Stamp);

// The oldest (or newest) time among Dir's visible entries, 0 when none counts.
// A search that failed gives 0 and its error in *searchError (else 0 there).
TStamp ExtremeEntryStamp(DiskInterface& disk, const std::string& Dir, bool Newest, int* searchError = nullptr);

}  // namespace velmaron
