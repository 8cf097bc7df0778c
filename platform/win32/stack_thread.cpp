// The stack is only reserved: pages are committed as the walk goes down. Never
// the caller's stack instead: a deep tree would overrun it.
#include <process.h>
#include <windows.h>

#include <cstdint>
#include <utility>

#include "platform/stack_thread.h"

namespace velmaron {
namespace {

// Workers walk one directory at a time and never recurse: a small stack will do.
constexpr unsigned kWorkerStackBytes = 256u << 10;

unsigned __stdcall RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}

// The thread's handle, null when none could be started.
HANDLE StartThread(std::size_t bytes, const std::function<void()>& body) {
  return reinterpret_cast<HANDLE>(_beginthreadex(nullptr, static_cast<unsigned>(bytes), RunBody,
                                                 const_cast<std::function<void()>*>(&body),
                                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
}

}  // namespace

std::uint32_t RunOnStackThread(std::size_t bytes, const std::function<void()>& body) {
  const HANDLE thread = StartThread(bytes, body);
  if (thread == nullptr) return GetLastError() != 0 ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
  WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return 0;
}

// A job object may cap the memory a process commits, but a reserved stack
// commits only what it uses: the walk's stack costs nothing it could exceed.
std::size_t AddressSpaceLimit() { return SIZE_MAX; }

struct WorkerThread::State {
  std::function<void()> body;
  HANDLE thread = nullptr;
};

WorkerThread::WorkerThread(std::function<void()> body) : state_(std::make_unique<State>()) {
  state_->body = std::move(body);
  state_->thread = StartThread(kWorkerStackBytes, state_->body);
}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept = default;

WorkerThread::~WorkerThread() {
  if (!state_ || state_->thread == nullptr) return;
  WaitForSingleObject(state_->thread, INFINITE);
  ::CloseHandle(state_->thread);
}

bool WorkerThread::Started() const { return state_->thread != nullptr; }

}  // namespace velmaron
