#include "platform/worker_threads.h"

#include <condition_variable>
#include <mutex>

namespace velmaron {

struct WorkGate::State {
  std::mutex mutex;
  std::condition_variable changed[kConditions];
};

WorkGate::WorkGate() : state_(std::make_unique<State>()) {}
WorkGate::~WorkGate() = default;
void WorkGate::Lock() { state_->mutex.lock(); }
void WorkGate::Unlock() { state_->mutex.unlock(); }

void WorkGate::Wait(std::size_t condition) {
  // The caller holds the lock; it is adopted for the wait and handed back.
  std::unique_lock<std::mutex> held(state_->mutex, std::adopt_lock);
  state_->changed[condition].wait(held);
  held.release();
}

void WorkGate::WakeOne(std::size_t condition) { state_->changed[condition].notify_one(); }
void WorkGate::WakeAll(std::size_t condition) { state_->changed[condition].notify_all(); }

}  // namespace velmaron
