// Threads for the parallel walk, the same on every platform: a lock with one
// condition to wait on, and a way to run workers beside the calling thread.
// The Windows build keeps to the system's own threads, so that it needs no
// run-time DLL beside it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace velmaron {

// A mutex and kConditions condition variables in one: Wait releases the lock
// while it sleeps and holds it again when it returns (possibly without a
// wake). Those who wait for different things wait on different conditions,
// so that a wake reaches only a thread that has something to do.
class WorkGate {
 public:
  static constexpr std::size_t kConditions = 2;
  WorkGate();
  ~WorkGate();
  WorkGate(const WorkGate&) = delete;
  WorkGate& operator=(const WorkGate&) = delete;
  void Lock();
  void Unlock();
  void Wait(std::size_t condition = 0);
  void WakeOne(std::size_t condition = 0);
  void WakeAll(std::size_t condition = 0);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Holds a gate's lock for a scope.
class GateLock {
 public:
  explicit GateLock(WorkGate& gate) : gate_(gate) { gate_.Lock(); }
  ~GateLock() { gate_.Unlock(); }
  GateLock(const GateLock&) = delete;
  GateLock& operator=(const GateLock&) = delete;

 private:
  WorkGate& gate_;
};

// Runs worker(i) for every i below count on threads of their own while the
// calling thread runs lead, and returns once all of them have ended; an
// exception from lead passes out then, and worker must throw none. Returns
// how many workers could be started: when fewer than count, lead still runs
// with those (it must not wait for one that never started).
std::size_t RunBesideWorkers(std::size_t count, const std::function<void(std::size_t)>& worker,
                             const std::function<void(std::size_t started)>& lead);

}  // namespace velmaron
