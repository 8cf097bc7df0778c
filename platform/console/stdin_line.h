// Standard input read a line at a time without taking anything past the line's
// end from it, so that whoever reads it after the program (the next command of
// a shell group, say) gets the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace velmaron {

// The bytes of standard input as one system hands them out. StdinLine decides
// how much of them to take; a device only reads, peeks and seeks.
class StdinDevice {
 public:
  // How the input can give back what a line did not use.
  enum class Kind {
    kSeekable,  // read in blocks, the unused part moved back over (a file)
    kPeekable,  // looked at first, only the used part taken (a pipe)
    kOther,     // neither: read a byte at a time (a terminal, a socket)
  };
  // What a look at the input found.
  enum class Look {
    kServed,      // `count` bytes copied and still in the input; 0 at the end or on failure
    kNothingYet,  // nothing there now: a one-byte Read waits for it
    kUnable,      // this input cannot be looked at after all
  };
  struct Peeked {
    Look look;
    std::size_t count;
  };

  virtual ~StdinDevice() = default;
  // Asked once, before the first read.
  virtual Kind Probe() = 0;
  // Takes up to capacity bytes, waiting for the first; 0 at the end of input
  // or on failure.
  virtual std::size_t Read(char* buffer, std::size_t capacity) = 0;
  // Copies up to capacity bytes of a peekable input without taking them.
  virtual Peeked Peek(char* buffer, std::size_t capacity) = 0;
  // Moves a seekable input back over the last `count` bytes read; a failed
  // move leaves it where it is, as nothing better can be done.
  virtual void SeekBack(std::size_t count) = 0;
  // The system's error code of the read that failed, 0 while none has.
  virtual std::uint32_t Error() const = 0;
};

// The source and leave functions of a LineReader on one device.
class StdinLine {
 public:
  explicit StdinLine(std::unique_ptr<StdinDevice> device) : device_(std::move(device)) {}

  // Up to capacity bytes; 0 at the end of input or on failure.
  std::size_t Read(char* buffer, std::size_t capacity);
  // The error code of the read that failed, 0 while none has.
  std::uint32_t Error() const { return device_->Error(); }
  // The last `unused` bytes served are to stay in the input.
  void Leave(std::size_t unused);

 private:
  std::size_t PeekRead(char* buffer, std::size_t capacity);
  void Take(std::size_t count);

  std::unique_ptr<StdinDevice> device_;
  std::optional<StdinDevice::Kind> kind_;
  std::size_t peeked_ = 0;  // served by the last peek, still in the input
};

}  // namespace velmaron
