// Standard input read a line at a time without taking anything past the line's
// end from the descriptor, so that whoever reads it after the program (the
// next command of a shell group, say) gets the rest.
#pragma once

#include <cstddef>

namespace velmaron {

// The source and leave functions of a LineReader on one descriptor. A file is
// read in blocks and the unused part seeked back over; a pipe is peeked at
// (on Linux) and only the used part taken; anything else is read a byte at a
// time. A descriptor left non-blocking is waited on, not taken as empty.
class StdinLine {
 public:
  explicit StdinLine(int fd) : fd_(fd) {}
  ~StdinLine();
  StdinLine(const StdinLine&) = delete;
  StdinLine& operator=(const StdinLine&) = delete;

  // Up to capacity bytes; 0 at the end of input or on failure.
  std::size_t Read(char* buffer, std::size_t capacity);
  // The errno of the read that failed, 0 while none has.
  int Error() const { return error_; }
  // The last `unused` bytes served are to stay in the input.
  void Leave(std::size_t unused);

 private:
  enum class Mode { kUnknown, kSeek, kPeek, kByte };
  void ChooseMode();
  std::size_t PeekRead(char* buffer, std::size_t capacity);
  void Take(std::size_t count);

  int fd_;
  Mode mode_ = Mode::kUnknown;
  int peekPipe_[2] = {-1, -1};
  std::size_t peeked_ = 0;  // served by the last peek, still in the input
  int error_ = 0;
};

}  // namespace velmaron
