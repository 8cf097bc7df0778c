// The directory timestamp engine: sets a directory's last-write time and, when
// asked, first that of every directory below it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/reporter.h"
#include "engine/settled_times.h"
#include "engine/twin_times.h"
#include "platform/disk_interface.h"

namespace velmaron {

// Subdirectories are settled first, so the directory sees their new times.
// Without a given moment each directory's time comes from its own entries.
// Every outcome goes to the reporter and the walk goes on, until the reporter
// says stop; a WalkLimitReached where the disk ran out of descriptors or
// memory, and whatever the disk throws (std::bad_alloc; a test disk's
// EConvertError for a date it cannot convert), pass out after every open
// search is closed. With twins each directory takes its twin's time instead.
void TouchDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir, bool Recurse, bool Newest,
                    const std::optional<TMoment>& Given, const TwinTimes* twins = nullptr);

// The two halves of TouchDirectory, for a walk that searches and settles
// directories on several threads. ListSubdirectories appends the names of
// Dir's subdirectories in the order of the search and gives 0, or the error
// that cut the search short (the names before it are there). SettleDirectory
// sets Dir once its subdirectories are settled, searchError being what their
// search gave, settled the times those it set now hold (sealed here for
// looking up); it gives the time Dir now holds, nothing when it was not set.
int ListSubdirectories(DiskInterface& disk, const std::string& Dir, std::vector<std::string>& names);
std::optional<TMoment> SettleDirectory(DiskInterface& disk, Reporter& out, const std::string& Dir,
                                       int searchError, bool Newest, const std::optional<TMoment>& Given,
                                       SettledTimes* settled = nullptr, const TwinTimes* twins = nullptr);

// The entry of Dir's visible ones with the oldest (or newest) instant; a
// moment without date when none counts. A search that failed gives no date
// and its error in *searchError (else 0 there). A subdirectory in settled
// counts with the time it holds there.
TMoment ExtremeEntryMoment(DiskInterface& disk, const std::string& Dir, bool Newest,
                           int* searchError = nullptr, const SettledTimes* settled = nullptr);

}  // namespace velmaron
