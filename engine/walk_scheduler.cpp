#include "engine/walk_scheduler.h"

#include <algorithm>

#include "engine/touch.h"

namespace velmaron {
namespace {

// Directories found but not yet reported, beyond which the workers slow to
// one at a time until the output catches up: memory stays bounded by this and
// by the widest listing, whatever the shape of the tree.
constexpr std::size_t kMostPendingDirectories = 16384;

// What settled directories' reports may hold before the output has told
// them, beyond which no directory is settled but the one the output waits
// for: an output that stands still (a pipe nobody reads) holds the workers as
// it holds a single walker, rather than letting a chain's long paths pile up.
constexpr std::size_t kMostHeldBytes = std::size_t{1} << 20;

// Tasks completed after the directory the output waits for is ready, before
// the output is woken: it then tells all of them at once, rather than being
// woken (a system call, and a thread's time) for every directory. The output
// is woken at once whenever no worker has anything to do.
constexpr std::size_t kReportedTogether = 32;

// Conditions of the gate: workers wait for tasks, the reporter for one directory.
constexpr std::size_t kWorkers = 0;
constexpr std::size_t kReporter = 1;

}  // namespace

WalkScheduler::WalkScheduler(const std::string& dir, bool newest, const std::optional<TMoment>& given,
                             std::size_t window, const TwinTimes* twins)
    : newest_(newest), given_(given), twins_(twins), window_(window) {
  root_.name = dir;
  tasks_.push(Task{&root_, false});
}

bool WalkScheduler::Runnable() const {
  return !tasks_.empty() && (pending_ < kMostPendingDirectories || running_ == 0);
}

// A worker goes on with what its own task made ready (the first subdirectory
// of one it searched, the parent of the last subdirectory it settled): its
// disk has the way there open, where another worker's would have to reach it
// from the top, a round trip for every level on a share.
void WalkScheduler::ServeTasks(DiskInterface& disk, RecordedEvents& scratch) {
  WorkerPath path(disk);
  GateLock lock(gate_);
  std::optional<Task> next;
  for (;;) {
    while (!finished_ && !next && !Runnable()) {
      // The output may be all there is left to wait for.
      if (AwaitedReady()) gate_.WakeOne(kReporter);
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
    if (!stop_.load()) setTo = Perform(task, disk, scratch, path);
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
    WakeFor(queuedBefore);
  }
}

// A wake costs a system call and a thread's time: one idle worker for each
// task just queued, and the reporter once a batch of directories is ready
// for it (or the walk has failed).
void WalkScheduler::WakeFor(std::size_t queuedBefore) {
  const std::size_t queued = tasks_.size() > queuedBefore ? tasks_.size() - queuedBefore : 0;
  if (Runnable()) {
    for (std::size_t i = 0; i < queued && i < idle_; ++i) gate_.WakeOne(kWorkers);
  }
  if (failure_ || (AwaitedReady() && ++doneSinceReady_ == kReportedTogether)) gate_.WakeOne(kReporter);
}

bool WalkScheduler::AwaitedReady() const {
  return awaited_ != nullptr && (awaitsSettling_ ? awaited_->settled : awaited_->searched);
}

// Outside the lock: until Complete, the node is this worker's alone. The time
// a directory was set to, once settled.
std::optional<TMoment> WalkScheduler::Perform(const Task& task, DiskInterface& disk, RecordedEvents& scratch,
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
      setTo = SettleDirectory(disk, scratch, at, node.searchError, newest_, given_,
                              node.settledChildren.get(), twins_);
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
  ListChildren(node, names);
  return std::nullopt;
}

// The subdirectories found become nodes, chained in the order of the search
// for their places in the walk's order, which Complete takes them into.
void WalkScheduler::ListChildren(WalkNode& node, std::vector<std::string>& names) {
  try {
    node.children.reserve(names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) {
      auto child = std::make_unique<WalkNode>();
      child->name = std::move(names[i]);
      child->serial = nextSerial_.fetch_add(1, std::memory_order_relaxed);
      child->parent = &node;
      child->index = i;
      child->depth = node.depth + 1;
      if (i > 0) node.children.back()->place.next = &child->place;
      node.children.push_back(std::move(child));
    }
  } catch (...) {
    // Memory ran out: the subdirectories noted so far are walked, then the
    // walk ends here.
    if (!node.error) node.error = Caught();
  }
}

// Records a task done and makes ready what it allows; the one task this
// worker takes on itself is returned rather than queued.
std::optional<WalkScheduler::Task> WalkScheduler::Complete(const Task& task,
                                                           const std::optional<TMoment>& setTo) {
  return task.settle ? CompleteSettle(*task.node, setTo) : CompleteSearch(*task.node);
}

std::optional<WalkScheduler::Task> WalkScheduler::CompleteSearch(WalkNode& node) {
  node.searched = true;
  if (!node.children.empty())
    WalkOrder::PlaceAfter(node.place, node.children.front()->place, node.children.size());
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

std::optional<WalkScheduler::Task> WalkScheduler::CompleteSettle(WalkNode& node,
                                                                 const std::optional<TMoment>& setTo) {
  node.settledChildren.reset();
  if (node.reports) node.heldBytes = node.reports->Bytes();
  heldBytes_ += node.heldBytes;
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
std::exception_ptr WalkScheduler::Caught() const {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return outOfMemory_;
  } catch (...) {
    return std::current_exception();
  }
}

// A directory is set once it is searched, its subdirectories are settled and
// it is within the window, whichever comes last; while the reports not yet
// told hold too much, only once the output waits for it.
std::optional<WalkScheduler::Task> WalkScheduler::SettleIfReady(WalkNode& node) {
  if (node.queued || !node.searched || node.unsettledChildren != 0 || !node.allowed) return std::nullopt;
  node.queued = true;
  if (heldBytes_ >= kMostHeldBytes && &node != awaited_) {
    heldBack_.push_back(&node);
    return std::nullopt;
  }
  return Task{&node, true};
}

// Settlings held back are queued: all of them once the reports held are few
// enough again, else only `only`, the directory the output waits for.
void WalkScheduler::ReleaseHeldBack(const WalkNode* only) {
  const std::size_t queuedBefore = tasks_.size();
  const auto release = [&](WalkNode* node) {
    if (only != nullptr && node != only) return false;
    tasks_.push(Task{node, true});
    return true;
  };
  heldBack_.erase(std::remove_if(heldBack_.begin(), heldBack_.end(), release), heldBack_.end());
  const std::size_t queued = tasks_.size() - queuedBefore;
  for (std::size_t i = 0; i < queued && i < idle_; ++i) gate_.WakeOne(kWorkers);
}

// Lets the next directories in the sequential walk's order of setting into
// the window, as far as their subtrees have been searched; those ready are
// queued, but for the one the caller goes on with.
void WalkScheduler::WidenWindow(const WalkNode* followedUp) {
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

// The reporter sleeps until the workers wake it: once node is ready and a
// batch more is done, or once they have nothing else to do.
void WalkScheduler::AwaitUntil(const WalkNode& node, bool settled) {
  GateLock lock(gate_);
  awaited_ = &node;
  awaitsSettling_ = settled;
  doneSinceReady_ = 0;
  ReleaseHeldBack(&node);
  while (!AwaitedReady() && !failure_) gate_.Wait(kReporter);
  awaited_ = nullptr;
  if (failure_) std::rethrow_exception(failure_);
}

void WalkScheduler::AwaitSearched(WalkNode& node) { AwaitUntil(node, false); }

void WalkScheduler::AwaitSettled(WalkNode& node) { AwaitUntil(node, true); }

// A subtree left unreported may still be in a worker's hands: it goes only
// with the whole walk, once the workers have ended; one reported goes now.
void WalkScheduler::LetGo(std::unique_ptr<WalkNode>& reported) {
  GateLock lock(gate_);
  heldBytes_ -= reported->heldBytes;
  WalkOrder::Remove(reported->place);
  reported.reset();
  if (heldBytes_ < kMostHeldBytes && !heldBack_.empty()) ReleaseHeldBack(nullptr);
  // Workers held back by the bound on pending directories go on.
  if (--pending_ + 1 == kMostPendingDirectories) gate_.WakeAll(kWorkers);
}

void WalkScheduler::Finish() {
  stop_.store(true);
  GateLock lock(gate_);
  finished_ = true;
  gate_.WakeAll(kWorkers);
}

}  // namespace velmaron
