#include "platform/worker_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/stack_thread.h"

namespace velmaron {

struct WorkGate::State {
  std::mutex mutex;
  std::condition_variable changed;
};

WorkGate::WorkGate() : state_(std::make_unique<State>()) {}
WorkGate::~WorkGate() = default;
void WorkGate::Lock() { state_->mutex.lock(); }
void WorkGate::Unlock() { state_->mutex.unlock(); }

void WorkGate::Wait() {
  // The caller holds the lock; it is adopted for the wait and handed back.
  std::unique_lock<std::mutex> held(state_->mutex, std::adopt_lock);
  state_->changed.wait(held);
  held.release();
}

void WorkGate::WakeAll() { state_->changed.notify_all(); }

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
