// The walk's own stack: asked for at its largest, and for half as much as
// long as the system refuses it.
#include <algorithm>
#include <exception>

#include "platform/run_with_stack.h"
#include "platform/stack_thread.h"

namespace velmaron {
namespace {

constexpr std::size_t kStackShareOfLimit = 8;

}  // namespace

std::uint32_t RunWithStack(std::size_t most, std::size_t least, const std::function<void()>& work) {
  // An exception must not end a thread of its own: it is kept and thrown on
  // here, where the caller can catch it.
  std::exception_ptr error;
  const std::function<void()> body = [&] {
    try {
      work();
    } catch (...) {
      error = std::current_exception();
    }
  };
  // Under a limit on the address space, a stack that takes most of what is
  // left starves the walk's own data and its workers: the walk needs only
  // the least stack, the rest is margin, so it gets no more than a share.
  const std::size_t share = AddressSpaceLimit() / kStackShareOfLimit;
  std::uint32_t code = 0;
  for (std::size_t bytes = std::min(most, std::max(share, least));; bytes /= 2) {
    code = RunOnStackThread(std::max(bytes, least), body);
    if (code == 0 || bytes <= least) break;
  }
  if (code != 0) return code;
  if (error) std::rethrow_exception(error);
  return 0;
}

}  // namespace velmaron
