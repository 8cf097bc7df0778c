#include "platform/stdin_line.h"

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
  // Either way one byte is waited for, and the line takes it in any case.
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
    // Bytes a one-byte wait took rather than peeked are out of the input
    // already (as on a terminal): what the line did not use of them is lost,
    // and it is no count of bytes still to take.
    Take(peeked_ - std::min(unused, peeked_));
  }
}

}  // namespace velmaron
