#include "platform/console/stdin_line.h"

#include <algorithm>
#include <array>

namespace velmaron {

using Kind = StdinDevice::Kind;
using Look = StdinDevice::Look;

std::size_t StdinLine::Read(char* buffer, std::size_t capacity) {
  if (!kind_) kind_ = device_->Probe();
  switch (*kind_) {
    case Kind::kPeekable: return PeekRead(buffer, capacity);
    case Kind::kSeekable: return device_->Read(buffer, capacity);
    case Kind::kOther: break;
  }
  // Elsewhere a read may take no more than the line: one byte at a time.
  return device_->Read(buffer, 1);
}

std::size_t StdinLine::PeekRead(char* buffer, std::size_t capacity) {
  // Asked again, the line has used all that the last peek served.
  Take(peeked_);
  const StdinDevice::Peeked peeked = device_->Peek(buffer, capacity);
  if (peeked.look == Look::kServed) {
    peeked_ = peeked.count;
    return peeked.count;
  }
  // A pipe that cannot be peeked at is still read right, only slower.
  if (peeked.look == Look::kUnable) kind_ = Kind::kOther;
  // Either way one byte is waited for and taken, as on a terminal.
  return device_->Read(buffer, 1);
}

// Takes out of the input bytes that a peek has already served.
void StdinLine::Take(std::size_t count) {
  peeked_ = 0;
  std::array<char, 4096> scratch;
  while (count > 0) {
    const std::size_t n = device_->Read(scratch.data(), std::min(count, scratch.size()));
    if (n == 0) return;
    count -= n;
  }
}

void StdinLine::Leave(std::size_t unused) {
  if (kind_ == Kind::kSeekable && unused > 0) {
    device_->SeekBack(unused);
  } else if (kind_ == Kind::kPeekable) {
    // A byte that was waited for rather than peeked at is out of the input
    // already: it may be unused (the byte that showed a line too long), but it
    // is not still to take.
    Take(peeked_ - std::min(unused, peeked_));
  }
}

}  // namespace velmaron
