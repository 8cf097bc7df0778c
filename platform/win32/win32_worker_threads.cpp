#include <windows.h>
#include <process.h>

#include <exception>
#include <vector>

#include "platform/worker_threads.h"

namespace velmaron {
namespace {

// Workers walk one directory at a time and never recurse: a small stack will do.
constexpr unsigned kWorkerStackBytes = 256u << 10;

struct WorkerJob {
  const std::function<void(std::size_t)>* worker;
  std::size_t index;
};

unsigned __stdcall RunWorker(void* argument) {
  const WorkerJob& job = *static_cast<const WorkerJob*>(argument);
  (*job.worker)(job.index);
  return 0;
}

}  // namespace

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
  std::vector<WorkerJob> jobs(count);
  std::vector<HANDLE> threads;
  for (std::size_t i = 0; i < count; ++i) {
    jobs[i] = WorkerJob{&worker, i};
    const std::uintptr_t thread =
        _beginthreadex(nullptr, kWorkerStackBytes, RunWorker, &jobs[i], STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) break;
    threads.push_back(reinterpret_cast<HANDLE>(thread));
  }
  std::exception_ptr error;
  try {
    lead(threads.size());
  } catch (...) {
    error = std::current_exception();
  }
  for (HANDLE thread : threads) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  if (error) std::rethrow_exception(error);
  return threads.size();
}

}  // namespace velmaron
