/*
 * Windows threads for the parallel walk. WorkGate pairs one SRW lock with one condition variable.
 * RunBesideWorkers starts WorkerThreads, runs lead on the calling thread, then waits for every
 * worker before any exception from lead passes out.
 */
#include <windows.h>

#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "platform/stack_thread.h"
#include "platform/worker_threads.h"

namespace velmaron {

struct WorkGate::State {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

WorkGate::WorkGate() : state_(std::make_unique<State>()) {}
WorkGate::~WorkGate() = default;
void WorkGate::Lock() { AcquireSRWLockExclusive(&state_->lock); }
void WorkGate::Unlock() { ReleaseSRWLockExclusive(&state_->lock); }
void WorkGate::Wait() { SleepConditionVariableSRW(&state_->changed, &state_->lock, INFINITE, 0); }
void WorkGate::WakeAll() { WakeAllConditionVariable(&state_->changed); }

std::size_t RunBesideWorkers(std::size_t count, const std::function<void(std::size_t)>& worker,
                             const std::function<void(std::size_t started)>& lead) {
  std::vector<WorkerThread> threads;
  threads.reserve(count);
  // No more threads to be had, or no memory to start one: the walk goes on
  // with those that started.
  try {
    for (std::size_t i = 0; i < count; ++i) {
      // Worker is captured by reference, which stays valid because every thread is waited for
      // before this function returns.
      WorkerThread thread([&worker, i] { worker(i); });
      // Stopping at the first failure keeps the started workers numbered 0 to started-1. For
      // example, with count 4 and a failure on the third, lead gets 2.
      if (!thread.Started()) break;
      threads.push_back(std::move(thread));
    }
  } catch (const std::bad_alloc&) {
  }
  const std::size_t started = threads.size();
  std::exception_ptr error;
  // Lead's exception is kept until the workers have ended.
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
