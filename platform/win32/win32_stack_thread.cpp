// The stack is only reserved: pages are committed as the walk goes down. Never
// the caller's stack instead: a deep tree would overrun it.
#include <process.h>
#include <windows.h>

#include "platform/stack_thread.h"

namespace velmaron {
namespace {

unsigned __stdcall RunBody(void* body) {
  (*static_cast<const std::function<void()>*>(body))();
  return 0;
}

}  // namespace

std::uint32_t RunOnStackThread(std::size_t bytes, const std::function<void()>& body) {
  const std::uintptr_t thread =
      _beginthreadex(nullptr, static_cast<unsigned>(bytes), RunBody,
                     const_cast<std::function<void()>*>(&body), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) return GetLastError() != 0 ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  ::CloseHandle(reinterpret_cast<HANDLE>(thread));
  return 0;
}

}  // namespace velmaron
