/*
 * Windows WorkGate: one SRW lock shared by kConditions condition variables, each index being its
 * own wait queue. Wait sleeps on the chosen variable with the lock released, so condition must be
 * below kConditions.
 */
#include <windows.h>

#include "platform/worker_threads.h"

namespace velmaron {

struct WorkGate::State {
  SRWLOCK lock = SRWLOCK_INIT;
  // Two initialisers, one for each of the kConditions variables.
  CONDITION_VARIABLE changed[kConditions] = {CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT};
};

WorkGate::WorkGate() : state_(std::make_unique<State>()) {}
WorkGate::~WorkGate() = default;
void WorkGate::Lock() { AcquireSRWLockExclusive(&state_->lock); }
void WorkGate::Unlock() { ReleaseSRWLockExclusive(&state_->lock); }
void WorkGate::Wait(std::size_t condition) {
  SleepConditionVariableSRW(&state_->changed[condition], &state_->lock, INFINITE, 0);
}
void WorkGate::WakeOne(std::size_t condition) { WakeConditionVariable(&state_->changed[condition]); }
void WorkGate::WakeAll(std::size_t condition) { WakeAllConditionVariable(&state_->changed[condition]); }

}  // namespace velmaron
