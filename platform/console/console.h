// Standard output, standard input and the beep, as the program sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmaron {

class Console {
 public:
  virtual ~Console() = default;
  // Appends text to standard output; a failed write is ignored.
  virtual void Write(std::string_view text) = 0;
  // Ends the line as the system's text lines end: LF on POSIX, CR LF on
  // Windows.
  virtual void EndLine() = 0;
  // Ends a record with a NUL byte (a listing for xargs -0 or read -d ''),
  // written out as a line end is.
  virtual void EndRecord() { Write(std::string_view("\0", 1)); }
  // Writes out whatever is still buffered.
  virtual void Flush() = 0;
  // One line of standard input without its end; never throws.
  virtual std::string ReadLine() = 0;
  // Whether the last line read was longer than a line may be, so that what
  // ReadLine gave is only its beginning.
  virtual bool InputLineCut() const = 0;
  // The system's error code when the last line ended because standard input
  // could not be read (closed, a directory, an I/O error), else 0.
  virtual std::uint32_t InputError() const { return 0; }
  // Whether standard output's reader has gone (a closed pipe): nothing
  // written from now on reaches anyone.
  virtual bool ReaderGone() const { return false; }
  // The audible signal of an unreadable timestamp; never on standard output.
  virtual void Beep() = 0;
};

// The 128-byte output buffer, which only ever writes whole lines: a signal or
// a crash between two writes leaves no half line for a reader that takes each
// line as a path. Written out at the first line end once it holds 128 bytes,
// at each line end when the output is a console, and on Flush (a prompt is
// the one text that goes out before its end). A line longer than the buffer
// grows it, so that it still goes out in one write. The sink gets raw bytes
// and may fail.
class BufferedOutput {
 public:
  using Sink = std::function<void(const char* data, std::size_t size)>;
  static constexpr std::size_t kCapacity = 128;
  // lineEnd must outlive the buffer (a literal).
  BufferedOutput(Sink sink, bool flushAtLineEnd, std::string_view lineEnd);
  void Write(std::string_view text);
  void EndLine() { EndWith(lineEnd_); }
  // Ends a line or a record with these bytes.
  void EndWith(std::string_view end);
  void Flush();

 private:
  Sink sink_;
  bool flushAtLineEnd_;
  std::string_view lineEnd_;
  std::string buffer_;
};

// Reads a line from a byte source: the bytes up to LF or CR LF, a lone CR
// dropped, byte 26 or the end of input ending the line. The source fills a
// buffer and returns the count, 0 at the end or on failure.
//
// A line longer than the limit (its CRs counted but for one just before its
// end) is cut there: the rest is not read, so endless input cannot take
// endless memory.
//
// With a Leave function the reader keeps nothing between lines: after each
// line it passes on how many of the bytes last served the line did not use,
// so that the source can leave them to whoever reads the input next. Without
// one the reader keeps them for its own next line.
class LineReader {
 public:
  using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;
  using Leave = std::function<void(std::size_t unused)>;
  static constexpr std::size_t kLineLimit = std::size_t{16} << 20;

  explicit LineReader(Source source, Leave leave = {}, std::size_t limit = kLineLimit);
  std::string ReadLine();
  // Whether the last line stopped at the limit rather than at its end.
  bool Cut() const { return cut_; }

 private:
  bool Fill();
  Source source_;
  Leave leave_;
  std::size_t limit_;
  std::array<char, 65536> buffer_{};
  std::size_t pos_ = 0, end_ = 0;
  bool finished_ = false;
  bool cut_ = false;
};

}  // namespace velmaron
