// The recursive walk on several threads, with the sequential walk's result:
// the same directories set to the same times, the same reports in the same
// order. Workers search and settle directories in the order the sequential
// walk would reach them, each through a disk of its own; what a directory has
// to say is kept until every directory before it has been reported, and a
// directory is settled only after all of its subdirectories.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/reporter.h"
#include "engine/twin_times.h"
#include "platform/disk_interface.h"

namespace velmaron {

// The disk of one of `workers` workers; nothing when that many cannot have one each.
using WorkerDiskMaker = std::function<std::unique_ptr<DiskInterface>(std::size_t workers)>;

// TouchDirectory(disk, out, Dir, true, Newest, Given) with up to `threads`
// workers (fewer when not that many disks can be had); with fewer than two
// it is exactly that call.
void TouchTreeInParallel(DiskInterface& disk, const WorkerDiskMaker& makeDisk, std::size_t threads,
                         Reporter& out, const std::string& Dir, bool Newest,
                         const std::optional<TMoment>& Given, const TwinTimes* twins = nullptr);

}  // namespace velmaron
