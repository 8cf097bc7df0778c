// Threads with a stack of a chosen size: the one thing RunWithStack needs
// from each system, and the small threads beside the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace velmaron {

// Runs body to its end on a new thread whose stack holds `bytes`, and waits
// for it; body must throw nothing. 0 when it ran, else the system's error
// code when no such thread could be started (body never ran).
std::uint32_t RunOnStackThread(std::size_t bytes, const std::function<void()>& body);

// How much address space the process may hold in all (ulimit -v), SIZE_MAX
// when the system sets no such limit.
std::size_t AddressSpaceLimit();

// A thread for work that never goes deep (a walk's worker, a helper that
// examines entries): the recursion of the walk runs on RunWithStack's thread,
// so this one gets a small stack. With the system's default of 8 MiB each, a
// few dozen threads would take more address space than the whole walk of a
// large tree. Ending it waits for its body to end.
class WorkerThread {
 public:
  // Starts body, which must throw nothing; when the system has no thread to
  // give, Started() is false and body never runs.
  explicit WorkerThread(std::function<void()> body);
  ~WorkerThread();
  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&&) = delete;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  bool Started() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmaron
