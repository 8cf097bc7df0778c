// Workers beside the calling thread, the same on every system: each on a
// thread of the small size it needs (WorkerThread).
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "platform/stack_thread.h"
#include "platform/worker_threads.h"

namespace velmaron {

std::size_t RunBesideWorkers(std::size_t count, const std::function<void(std::size_t)>& worker,
                             const std::function<void(std::size_t started)>& lead) {
  std::vector<WorkerThread> threads;
  threads.reserve(count);
  // No more threads to be had, or no memory to start one: the walk goes on
  // with those that started.
  try {
    for (std::size_t i = 0; i < count; ++i) {
      WorkerThread thread([&worker, i] { worker(i); });
      if (!thread.Started()) break;
      threads.push_back(std::move(thread));
    }
  } catch (const std::bad_alloc&) {
  }
  const std::size_t started = threads.size();
  std::exception_ptr error;
  try {
    lead(started);
  } catch (...) {
    error = std::current_exception();
  }
  threads.clear();  // waits for every worker
  if (error) std::rethrow_exception(error);
  return started;
}

}  // namespace velmaron
