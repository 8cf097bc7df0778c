// Standard input on a descriptor, for StdinLine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/console/stdin_line.h"

namespace velmaron {

// A file is one that lseek accepts; a pipe is peeked at with tee(2) on Linux
// (elsewhere it counts as neither). A descriptor left non-blocking is waited
// on, not taken as empty.
class DescriptorStdin final : public StdinDevice {
 public:
  explicit DescriptorStdin(int fd) : fd_(fd) {}
  ~DescriptorStdin() override;
  DescriptorStdin(const DescriptorStdin&) = delete;
  DescriptorStdin& operator=(const DescriptorStdin&) = delete;

  Kind Probe() override;
  std::size_t Read(char* buffer, std::size_t capacity) override;
  Peeked Peek(char* buffer, std::size_t capacity) override;
  void SeekBack(std::size_t count) override;
  std::uint32_t Error() const override { return error_; }

 private:
  std::size_t ReadPeekCopy(char* buffer, std::size_t count);

  int fd_;
  int peekPipe_[2] = {-1, -1};
  std::uint32_t error_ = 0;
};

}  // namespace velmaron
