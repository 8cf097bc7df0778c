// A thread of its own, because the stack limit (ulimit -s) binds only the main
// thread: one created with an explicit size gets exactly that. Never the main
// stack instead: a deep tree would overrun it.
#include <limits.h>
#include <pthread.h>
#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/stack_thread.h"

namespace velmaron {
namespace {

// Workers and helpers were seen to touch 12 KiB of stack at most (reports
// through the printer included, on 200,000 directories); the rest is margin.
constexpr std::size_t kWorkerStackBytes = std::size_t{256} << 10;

void* RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return nullptr;
}

// 0 and the thread, else the error of pthread_create.
int StartThread(std::size_t bytes, const std::function<void()>& body, pthread_t& thread) {
  pthread_attr_t attr;
  int error = pthread_attr_init(&attr);
  if (error != 0) return error;
  error = pthread_attr_setstacksize(&attr, bytes);
  if (error == 0) error = pthread_create(&thread, &attr, RunBody, const_cast<std::function<void()>*>(&body));
  pthread_attr_destroy(&attr);
  return error;
}

}  // namespace

std::uint32_t RunOnStackThread(std::size_t bytes, const std::function<void()>& body) {
#ifdef __GLIBC__
  // A new thread's first allocation would make it an arena of its own, which
  // reserves 128 MiB of address space: under a limit every allocation of the
  // walk would fail. The caller only waits meanwhile, so one arena serves.
  mallopt(M_ARENA_MAX, 1);
#endif
  pthread_t thread;
  const int error = StartThread(bytes, body, thread);
  if (error != 0) return static_cast<std::uint32_t>(error);
  pthread_join(thread, nullptr);
  return 0;
}

std::size_t AddressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > SIZE_MAX)
    return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

struct WorkerThread::State {
  std::function<void()> body;
  pthread_t thread{};
  bool started = false;
};

WorkerThread::WorkerThread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  // Where PTHREAD_STACK_MIN is a call (newer C libraries), it is asked at run time.
  const std::size_t bytes = std::max<std::size_t>(kWorkerStackBytes, PTHREAD_STACK_MIN);
  state_->started = StartThread(bytes, state_->body, state_->thread) == 0;
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept = default;

WorkerThread::~WorkerThread() {
  if (state_ && state_->started) pthread_join(state_->thread, nullptr);
}

bool WorkerThread::Started() const { return state_->started; }

}  // namespace velmaron
