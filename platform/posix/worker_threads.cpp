#include "platform/worker_threads.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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
  std::vector<std::thread> threads;
  threads.reserve(count);
  try {
    for (std::size_t i = 0; i < count; ++i) threads.emplace_back(worker, i);
  } catch (const std::system_error&) {
    // No more threads to be had: the walk goes on with those that started.
  }
  std::exception_ptr error;
  try {
    lead(threads.size());
  } catch (...) {
    error = std::current_exception();
  }
  for (std::thread& thread : threads) thread.join();
  if (error) std::rethrow_exception(error);
  return threads.size();
}

}  // namespace velmaron
