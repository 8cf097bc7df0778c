// Threads that examine a directory's entries beside the worker that listed
// it. On a share every lstat is a round trip, and a directory of many
// entries examined one by one keeps its parent, and every directory above,
// waiting; examined together they cost little more than one. The answers are
// those one thread would get.
#pragma once

#include <sys/stat.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/stack_thread.h"

namespace velmaron {

class EntryStatPool {
 public:
  struct Examined {
    int error = 0;  // errno of a failed lstat, else 0 and st holds the answer
    struct stat st {};
  };

  // Starts up to `helpers` threads; fewer (none at all) when the system has
  // no more, and the caller then examines more entries itself.
  explicit EntryStatPool(std::size_t helpers);
  ~EntryStatPool();
  EntryStatPool(const EntryStatPool&) = delete;
  EntryStatPool& operator=(const EntryStatPool&) = delete;

  // StatEntry(dirFd, names[i], fromLookup) for every i into results[i], the
  // calling thread taking part; returns once every answer is in.
  void StatAll(int dirFd, const std::vector<const char*>& names, bool fromLookup,
               std::vector<Examined>& results);

  std::size_t Helpers() const { return threads_.size(); }

 private:
  struct Batch;
  static void Drain(Batch& batch);
  void Help();
  void Forget(Batch& batch);

  std::mutex mutex_;
  std::condition_variable workArrived_;
  std::condition_variable batchLeft_;
  std::deque<Batch*> queue_;
  bool stopping_ = false;
  std::vector<WorkerThread> threads_;
};

}  // namespace velmaron
