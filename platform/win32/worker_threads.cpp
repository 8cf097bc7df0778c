#include <windows.h>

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

}  // namespace velmaron
