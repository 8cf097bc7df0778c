#include "engine/parallel_walk.h"

#include <vector>

#include "engine/recorded_events.h"
#include "engine/touch.h"
#include "engine/walk_node.h"
#include "engine/walk_scheduler.h"
#include "platform/worker_threads.h"

namespace velmaron {
namespace {

// Where the reporter is on its way down: a directory searched, and the next
// of its subdirectories to report.
struct ReportedLevel {
  WalkNode* node;
  std::size_t next = 0;
  std::size_t pathLength = 0;  // its path is the reporter's path up to here
};

// The one receiver of what the workers found: it tells the reporter of the
// run what the sequential walk would, in its order and with its one stop
// rule, while the workers go on ahead. A directory's own reports come after
// those of all its subdirectories, the reporter is asked before each step
// (the way into a subdirectory or the settling of a directory), and a walk
// told to stop says nothing more. One path and one entry a level, no
// recursion: a chain however deep costs no stack.
class InOrderReporter {
 public:
  InOrderReporter(const DiskInterface& disk, Reporter& out, WalkScheduler& schedule)
      : disk_(disk), out_(out), schedule_(schedule) {}

  void ReportAll() {
    WalkNode& root = schedule_.Root();
    std::string path = root.name;
    std::vector<ReportedLevel> way;
    Enter(root, path, way);
    while (!out_.Stopped()) {
      ReportedLevel& at = way.back();
      WalkNode& node = *at.node;
      if (at.next < node.children.size()) {
        WalkNode& child = *node.children[at.next];
        disk_.AppendChild(path, child.name);
        Enter(child, path, way);
        continue;
      }
      schedule_.AwaitSettled(node);
      if (node.reports) node.reports->ReplayTo(out_);
      if (node.error) std::rethrow_exception(node.error);
      way.pop_back();
      if (way.empty()) return;
      ReportedLevel& parent = way.back();
      path.resize(parent.pathLength);
      schedule_.LetGo(parent.node->children[parent.next++]);
    }
  }

 private:
  void Enter(WalkNode& node, const std::string& path, std::vector<ReportedLevel>& way) {
    out_.Entering(path);
    schedule_.AwaitSearched(node);
    way.push_back(ReportedLevel{&node, 0, path.size()});
  }

  const DiskInterface& disk_;
  Reporter& out_;
  WalkScheduler& schedule_;
};

// The directories the workers may set ahead of the output: one each, so that
// however the walk ends early (descriptors or memory running out, the
// program killed), what it has set is what the sequential walk would have set
// up to some point, and fewer than one directory per worker more.
void WalkWithWorkers(const DiskInterface& disk, std::vector<std::unique_ptr<DiskInterface>>& disks,
                     std::vector<std::unique_ptr<RecordedEvents>>& scratches, Reporter& out,
                     const std::string& Dir, bool Newest, const std::optional<TMoment>& Given,
                     const TwinTimes* twins, const std::function<void()>& alone) {
  WalkScheduler schedule(Dir, Newest, Given, disks.size(), twins);
  InOrderReporter reporter(disk, out, schedule);
  RunBesideWorkers(
      disks.size(), [&](std::size_t i) { schedule.ServeTasks(*disks[i], *scratches[i]); },
      [&](std::size_t started) {
        if (started == 0) return alone();
        struct FinishOnExit {
          WalkScheduler& schedule;
          ~FinishOnExit() { schedule.Finish(); }
        } finish{schedule};
        reporter.ReportAll();
      });
}

}  // namespace

void TouchTreeInParallel(DiskInterface& disk, const WorkerDiskMaker& makeDisk, std::size_t threads,
                         Reporter& out, const std::string& Dir, bool Newest,
                         const std::optional<TMoment>& Given, const TwinTimes* twins) {
  // The one walk of a single thread, wherever fewer than two workers can be had.
  const std::function<void()> alone = [&] { TouchDirectory(disk, out, Dir, true, Newest, Given, twins); };
  std::vector<std::unique_ptr<RecordedEvents>> scratches;
  std::vector<std::unique_ptr<DiskInterface>> disks;
  // Half as many workers as often as it takes, each with its share of what
  // the platform has (descriptors above all).
  for (; threads >= 2 && disks.size() < threads; threads /= 2) {
    scratches.clear();
    disks.clear();
    while (disks.size() < threads) {
      auto scratch = std::make_unique<RecordedEvents>(out.ListsEachDirectory(), &out);
      auto workerDisk = makeDisk ? makeDisk(threads) : nullptr;
      if (!workerDisk) break;
      scratches.push_back(std::move(scratch));
      disks.push_back(std::move(workerDisk));
    }
  }
  if (disks.size() < 2) return alone();
  WalkWithWorkers(disk, disks, scratches, out, Dir, Newest, Given, twins, alone);
}

}  // namespace velmaron
