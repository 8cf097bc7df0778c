#include "engine/parallel_walk.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <new>
#include <queue>
#include <vector>

#include "engine/recorded_events.h"
#include "engine/touch.h"
#include "engine/walk_node.h"
#include "platform/worker_threads.h"

namespace velmaron {
namespace {

// Directories found but not yet reported, beyond which the workers slow to
// one at a time until the output catches up: memory stays bounded by this and
// by the widest listing, whatever the shape of the tree.
constexpr std::size_t kMostPendingDirectories = 16384;

// Conditions of the gate: workers wait for tasks, the leader for one directory.
constexpr std::size_t kWorkers = 0;
constexpr std::size_t kLeader = 1;

struct Task {
  WalkNode* node;
  bool settle;  // else search
};

// Whether a comes after b in the order of their places in the tree: a
// directory before its subdirectories, siblings in the order of the search.
// Walked up from both, rather than kept as a list of indices per directory,
// which would cost memory with every level.
bool PlacedAfter(const WalkNode* a, const WalkNode* b) {
  if (a == b) return false;
  while (a->depth > b->depth) {
    if (a->parent == b) return true;
    a = a->parent;
  }
  while (b->depth > a->depth) {
    if (b->parent == a) return false;
    b = b->parent;
  }
  while (a->parent != b->parent) {
    a = a->parent;
    b = b->parent;
  }
  return a->index > b->index;
}

// The earliest in the sequential walk's order comes first, so that the
// directory the output waits for is never starved by those after it.
struct LaterFirst {
  bool operator()(const Task& a, const Task& b) const { return PlacedAfter(a.node, b.node); }
};

// Directories are searched as far ahead as memory allows, but set only within
// a window of the next `window` directories in the order the sequential walk
// sets them, counted from the first not yet set (or whose setting failed with
// an error that ends the walk): however the walk ends early (descriptors or
// memory running out, the program killed), what it has set is what
// the sequential walk would have set up to some point, and fewer than
// `window` directories more.
class ParallelWalk {
 public:
  ParallelWalk(const DiskInterface& disk, Reporter& out, const std::string& dir, bool newest,
               const std::optional<TMoment>& given, std::size_t window)
      : disk_(disk), out_(out), newest_(newest), given_(given), window_(window) {
    root_.name = dir;
    tasks_.push(Task{&root_, false});
  }

  void Work(DiskInterface& disk, RecordedEvents& scratch);
  // Reports everything in order on the calling thread, then lets the workers go.
  void Lead();

 private:
  bool Runnable() const { return !tasks_.empty() && (pending_ < kMostPendingDirectories || running_ == 0); }
  std::optional<TMoment> Run(const Task& task, DiskInterface& disk, RecordedEvents& scratch,
                             WorkerPath& path);
  void WakeFor(const Task& task, std::size_t queuedBefore);
  std::optional<Task> Complete(const Task& task, const std::optional<TMoment>& setTo);
  std::optional<Task> SettleIfReady(WalkNode& node);
  std::exception_ptr Caught() const;
  void WidenWindow(const WalkNode* followedUp = nullptr);
  struct Reported;
  void Enter(WalkNode& node, const std::string& path, std::vector<Reported>& way);
  void Forget(std::unique_ptr<WalkNode>& reported);
  void Release();
  template <typename Ready>
  void WaitUntil(const WalkNode& node, Ready ready);
  void Finish();

  const DiskInterface& disk_;
  Reporter& out_;
  const bool newest_;
  const std::optional<TMoment> given_;
  WalkNode root_;
  WorkGate gate_;
  std::priority_queue<Task, std::vector<Task>, LaterFirst> tasks_;
  std::size_t running_ = 0;
  std::size_t idle_ = 0;               // workers waiting for a task
  const WalkNode* awaited_ = nullptr;  // the directory the leader waits for
  std::size_t pending_ = 1;
  bool finished_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> nextSerial_{1};
  // What a worker could not record (memory ran out under the lock): the walk
  // ends with it, since a task it lost would be waited for in vain.
  std::exception_ptr failure_;
  // Memory running out is one fact however many directories it strikes,
  // made while there is memory: an exception kept for each of thousands
  // would use up the reserve the run-time library throws from, and the
  // process would abort.
  const std::exception_ptr outOfMemory_ = std::make_exception_ptr(std::bad_alloc());
  // The window: its directories in order from the first not yet set, and
  // where the next one is to be found: `next` itself, or (descending) the
  // first directory set within `next`'s subtree, once the way down is searched.
  const std::size_t window_;
  std::deque<WalkNode*> inWindow_;
  WalkNode* next_ = &root_;
  bool descending_ = true;
};

// A worker goes on with what its own task made ready (the first subdirectory
// of one it searched, the parent of the last subdirectory it settled): its
// disk has the way there open, where another worker's would have to reach it
// from the top, a round trip for every level on a share.
void ParallelWalk::Work(DiskInterface& disk, RecordedEvents& scratch) {
  WorkerPath path(disk);
  GateLock lock(gate_);
  std::optional<Task> next;
  for (;;) {
    while (!finished_ && !next && !Runnable()) {
      ++idle_;
      gate_.Wait(kWorkers);
      --idle_;
    }
    if (finished_) return;
    if (!next) {
      next = tasks_.top();
      tasks_.pop();
    }
    const Task task = *next;
    ++running_;
    gate_.Unlock();
    // Once the walk stops nothing more is touched; the tasks only drain.
    std::optional<TMoment> setTo;
    if (!stop_.load()) setTo = Run(task, disk, scratch, path);
    gate_.Lock();
    --running_;
    const std::size_t queuedBefore = tasks_.size();
    try {
      next = Complete(task, setTo);
    } catch (...) {
      next.reset();
      if (!failure_) failure_ = std::current_exception();
      stop_.store(true);
    }
    WakeFor(task, queuedBefore);
  }
}

// A wake costs a system call and a thread's time: one idle worker for each
// task just queued, and the leader only when this is the directory it waits
// for (or the walk has failed).
void ParallelWalk::WakeFor(const Task& task, std::size_t queuedBefore) {
  const std::size_t queued = tasks_.size() > queuedBefore ? tasks_.size() - queuedBefore : 0;
  if (Runnable()) {
    for (std::size_t i = 0; i < queued && i < idle_; ++i) gate_.WakeOne(kWorkers);
  }
  if (awaited_ == task.node || failure_) gate_.WakeOne(kLeader);
}

// Outside the lock: until Complete, the node is this worker's alone. The time
// a directory was set to, once settled.
std::optional<TMoment> ParallelWalk::Run(const Task& task, DiskInterface& disk, RecordedEvents& scratch,
                                         WorkerPath& path) {
  WalkNode& node = *task.node;
  // A directory whose search failed with an exception is never set.
  if (task.settle && node.error) return std::nullopt;
  std::optional<TMoment> setTo;
  // An error is passed out when the output reaches this directory, as the
  // sequential walk would, once the subdirectories found before it are settled.
  std::vector<std::string> names;
  try {
    const std::string& at = path.To(node);
    if (task.settle) {
      setTo =
          SettleDirectory(disk, scratch, at, node.searchError, newest_, given_, node.settledChildren.get());
    } else {
      node.searchError = ListSubdirectories(disk, at, names);
    }
  } catch (...) {
    node.error = Caught();
  }
  if (task.settle) {
    try {
      node.reports = std::make_unique<RecordedEvents>();
      node.reports->Swap(scratch);
    } catch (...) {
      if (!node.error) node.error = Caught();
    }
    return setTo;
  }
  try {
    node.children.reserve(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      auto child = std::make_unique<WalkNode>();
      child->name = std::move(names[i]);
      child->serial = nextSerial_.fetch_add(1, std::memory_order_relaxed);
      child->parent = &node;
      child->index = i;
      child->depth = node.depth + 1;
      node.children.push_back(std::move(child));
    }
  } catch (...) {
    // Memory ran out: the subdirectories noted so far are walked, then the
    // walk ends here.
    if (!node.error) node.error = Caught();
  }
  return std::nullopt;
}

// Records a task done and makes ready what it allows; the one task this
// worker takes on itself is returned rather than queued.
std::optional<Task> ParallelWalk::Complete(const Task& task, const std::optional<TMoment>& setTo) {
  WalkNode& node = *task.node;
  if (!task.settle) {
    node.searched = true;
    pending_ += node.children.size();
    node.unsettledChildren = node.children.size();
    for (std::size_t i = 1; i < node.children.size(); ++i) tasks_.push(Task{node.children[i].get(), false});
    // A directory without subdirectories is best set by the worker that has
    // just listed it.
    WidenWindow(node.children.empty() ? &node : nullptr);
    if (node.children.empty()) return SettleIfReady(node);
    const Task first{node.children.front().get(), false};
    // The bound on pending directories holds for a follow-up as for any task.
    if (pending_ < kMostPendingDirectories) return first;
    tasks_.push(first);
    return std::nullopt;
  }
  node.settledChildren.reset();
  WalkNode* parent = node.parent;
  if (parent != nullptr && setTo && !given_) {
    if (!parent->settledChildren) parent->settledChildren = std::make_unique<SettledTimes>();
    parent->settledChildren->Add(node.name, *setTo);
  }
  node.settled = true;
  // A subdirectory that was not settled leaves its parent no time to trust:
  // the parent is never set, and the walk ends at the subdirectory.
  if (node.error && parent != nullptr && !parent->error) parent->error = node.error;
  while (!inWindow_.empty() && inWindow_.front()->settled && !inWindow_.front()->error) inWindow_.pop_front();
  const bool parentReady = parent != nullptr && --parent->unsettledChildren == 0;
  WidenWindow(parentReady ? parent : nullptr);
  return parentReady ? SettleIfReady(*parent) : std::nullopt;
}

// The exception being handled, to be kept with a directory until the output
// reaches it.
std::exception_ptr ParallelWalk::Caught() const {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return outOfMemory_;
  } catch (...) {
    return std::current_exception();
  }
}

// A directory is set once it is searched, its subdirectories are settled and
// it is within the window, whichever comes last.
std::optional<Task> ParallelWalk::SettleIfReady(WalkNode& node) {
  if (node.queued || !node.searched || node.unsettledChildren != 0 || !node.allowed) return std::nullopt;
  node.queued = true;
  return Task{&node, true};
}

// Lets the next directories in the sequential walk's order of setting into
// the window, as far as their subtrees have been searched; those ready are
// queued, but for the one the caller goes on with.
void ParallelWalk::WidenWindow(const WalkNode* followedUp) {
  while (inWindow_.size() < window_ && next_ != nullptr) {
    WalkNode* node = next_;
    while (descending_ && node->searched && !node->children.empty()) node = node->children.front().get();
    if (descending_ && !node->searched) {
      next_ = node;
      return;
    }
    inWindow_.push_back(node);
    node->allowed = true;
    if (node != followedUp) {
      if (const auto task = SettleIfReady(*node)) tasks_.push(*task);
    }
    WalkNode* parent = node->parent;
    descending_ = parent != nullptr && node->index + 1 < parent->children.size();
    next_ = descending_ ? parent->children[node->index + 1].get() : parent;
  }
}

template <typename Ready>
void ParallelWalk::WaitUntil(const WalkNode& node, Ready ready) {
  GateLock lock(gate_);
  awaited_ = &node;
  while (!ready() && !failure_) gate_.Wait(kLeader);
  awaited_ = nullptr;
  if (failure_) std::rethrow_exception(failure_);
}

// Where the leader is on its way down: a directory searched, and the next
// of its subdirectories to report.
struct ParallelWalk::Reported {
  WalkNode* node;
  std::size_t next = 0;
  std::size_t pathLength = 0;  // its path is the leader's path up to here
};

void ParallelWalk::Enter(WalkNode& node, const std::string& path, std::vector<Reported>& way) {
  out_.Entering(path);
  WaitUntil(node, [&] { return node.searched; });
  way.push_back(Reported{&node, 0, path.size()});
}

// A subtree left unreported may still be in a worker's hands: it goes only
// with the whole walk, once the workers have ended; one reported goes now.
void ParallelWalk::Forget(std::unique_ptr<WalkNode>& reported) {
  GateLock lock(gate_);
  reported.reset();
  // Workers held back by the bound on pending directories go on.
  if (--pending_ + 1 == kMostPendingDirectories) gate_.WakeAll(kWorkers);
}

// The sequential walk's reports, in its order and with its one stop rule: a
// directory's own come after those of all its subdirectories, the reporter is
// asked before each step (the way into a subdirectory or the settling of a
// directory), and a walk told to stop says nothing more. One path and one
// entry a level, no recursion: a chain however deep costs no stack.
void ParallelWalk::Release() {
  std::string path = root_.name;
  std::vector<Reported> way;
  Enter(root_, path, way);
  while (!out_.Stopped()) {
    Reported& at = way.back();
    WalkNode& node = *at.node;
    if (at.next < node.children.size()) {
      WalkNode& child = *node.children[at.next];
      disk_.AppendChild(path, child.name);
      Enter(child, path, way);
      continue;
    }
    WaitUntil(node, [&] { return node.settled; });
    if (node.reports) node.reports->ReplayTo(out_);
    if (node.error) std::rethrow_exception(node.error);
    way.pop_back();
    if (way.empty()) return;
    Reported& parent = way.back();
    path.resize(parent.pathLength);
    Forget(parent.node->children[parent.next++]);
  }
}

void ParallelWalk::Finish() {
  stop_.store(true);
  GateLock lock(gate_);
  finished_ = true;
  gate_.WakeAll(kWorkers);
}

void ParallelWalk::Lead() {
  struct FinishOnExit {
    ParallelWalk& walk;
    ~FinishOnExit() { walk.Finish(); }
  } finish{*this};
  Release();
}

}  // namespace

void TouchTreeInParallel(DiskInterface& disk, const WorkerDiskMaker& makeDisk, std::size_t threads,
                         Reporter& out, const std::string& Dir, bool Newest,
                         const std::optional<TMoment>& Given) {
  // The one walk of a single thread, wherever fewer than two workers can be had.
  const auto alone = [&] { TouchDirectory(disk, out, Dir, true, Newest, Given); };
  std::vector<std::unique_ptr<RecordedEvents>> scratches;
  std::vector<std::unique_ptr<DiskInterface>> disks;
  // Half as many workers as often as it takes, each with its share of what
  // the platform has (descriptors above all).
  for (; threads >= 2 && disks.size() < threads; threads /= 2) {
    scratches.clear();
    disks.clear();
    while (disks.size() < threads) {
      auto scratch = std::make_unique<RecordedEvents>(out.ListsEachDirectory());
      auto workerDisk = makeDisk ? makeDisk(threads) : nullptr;
      if (!workerDisk) break;
      scratches.push_back(std::move(scratch));
      disks.push_back(std::move(workerDisk));
    }
  }
  if (disks.size() < 2) return alone();
  ParallelWalk walk(disk, out, Dir, Newest, Given, disks.size());
  RunBesideWorkers(
      disks.size(), [&](std::size_t i) { walk.Work(*disks[i], *scratches[i]); },
      [&](std::size_t started) { started > 0 ? walk.Lead() : alone(); });
}

}  // namespace velmaron
