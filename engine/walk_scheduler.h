// The scheduling of the parallel walk: which directory a worker searches or
// settles next, and when. Workers take the earliest task in the sequential
// walk's order, so the directory the output waits for is never starved; a
// directory is settled only after all of its subdirectories, and within a
// window of the next few in the order the sequential walk sets them. The
// in-order reporter (parallel_walk.cpp) waits here for the directory it
// reports next and lets go of those it has reported.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "engine/recorded_events.h"
#include "engine/twin_times.h"
#include "engine/walk_node.h"
#include "platform/disk_interface.h"
#include "platform/worker_threads.h"

namespace velmaron {

class WalkScheduler {
 public:
  // window: how many directories in the order of setting may be set ahead
  // of the first not yet set.
  WalkScheduler(const std::string& dir, bool newest, const std::optional<TMoment>& given, std::size_t window,
                const TwinTimes* twins = nullptr);

  WalkNode& Root() { return root_; }
  // A worker's life: takes tasks and carries them out until the walk is over.
  void ServeTasks(DiskInterface& disk, RecordedEvents& scratch);
  // Until node is searched (settled); rethrows what ended the walk.
  void AwaitSearched(WalkNode& node);
  void AwaitSettled(WalkNode& node);
  // The reporter has told all of a subdirectory: it goes, with its memory.
  void LetGo(std::unique_ptr<WalkNode>& reported);
  // Nothing more is touched; the workers end.
  void Finish();

 private:
  struct Task {
    WalkNode* node;
    bool settle;  // else search
  };
  // The earliest in the sequential walk's order comes first.
  struct LaterFirst {
    bool operator()(const Task& a, const Task& b) const { return PlacedBefore(b.node->place, a.node->place); }
  };

  bool Runnable() const;
  std::optional<TMoment> Perform(const Task& task, DiskInterface& disk, RecordedEvents& scratch,
                                 WorkerPath& path);
  void ListChildren(WalkNode& node, std::vector<std::string>& names);
  std::optional<Task> Complete(const Task& task, const std::optional<TMoment>& setTo);
  std::optional<Task> CompleteSearch(WalkNode& node);
  std::optional<Task> CompleteSettle(WalkNode& node, const std::optional<TMoment>& setTo);
  void WakeFor(std::size_t queuedBefore);
  bool AwaitedReady() const;
  std::optional<Task> SettleIfReady(WalkNode& node);
  void ReleaseHeldBack(const WalkNode* only);
  std::exception_ptr Caught() const;
  void WidenWindow(const WalkNode* followedUp = nullptr);
  void AwaitUntil(const WalkNode& node, bool settled);

  const bool newest_;                   // the oldest entry's time, or the newest
  const std::optional<TMoment> given_;  // the time every directory is set to, if given
  const TwinTimes* const twins_;        // where each directory's time comes from, if from a twin tree
  WalkNode root_;                       // the named directory, and through it the tree found
  WorkGate gate_;                       // guards what follows but for the atomics
  std::priority_queue<Task, std::vector<Task>, LaterFirst> tasks_;  // ready to be taken
  std::size_t running_ = 0;                                         // tasks being carried out
  std::size_t idle_ = 0;                                            // workers waiting for a task
  const WalkNode* awaited_ = nullptr;                               // the directory the reporter waits for
  bool awaitsSettling_ = false;               // for awaited_ to be settled, else searched
  std::size_t doneSinceReady_ = 0;            // tasks completed since awaited_ was ready
  std::size_t pending_ = 1;                   // directories found and not yet let go of
  std::size_t heldBytes_ = 0;                 // what the reports of settled directories hold
  std::vector<WalkNode*> heldBack_;           // settlings ready but held back while they do
  bool finished_ = false;                     // the workers are to end
  std::atomic<bool> stop_{false};             // nothing more is to be touched
  std::atomic<std::uint64_t> nextSerial_{1};  // the next directory's serial number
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

}  // namespace velmaron
