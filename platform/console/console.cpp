#include "platform/console/console.h"

#include <algorithm>
#include <new>
#include <utility>

namespace velmaron {

BufferedOutput::BufferedOutput(Sink sink, bool flushAtLineEnd, std::string_view lineEnd)
    : sink_(std::move(sink)), flushAtLineEnd_(flushAtLineEnd), lineEnd_(lineEnd) {
  buffer_.reserve(kCapacity);
}

void BufferedOutput::Write(std::string_view text) {
  try {
    buffer_.append(text);
  } catch (const std::bad_alloc&) {
    // With no memory to hold the line whole it goes out as it comes, rather
    // than not at all.
    Flush();
    sink_(text.data(), text.size());
  }
}

void BufferedOutput::EndWith(std::string_view end) {
  Write(end);
  if (flushAtLineEnd_ || buffer_.size() >= kCapacity) Flush();
}

void BufferedOutput::Flush() {
  if (buffer_.empty()) return;
  // Output errors are not reported: the bytes are given up either way.
  sink_(buffer_.data(), buffer_.size());
  buffer_.clear();
  // A long line's room is given back; the usual lines fit in the first.
  if (buffer_.capacity() > 64 * kCapacity) buffer_ = std::string();
}

LineReader::LineReader(Source source, Leave leave, std::size_t limit)
    : source_(std::move(source)), leave_(std::move(leave)), limit_(limit) {}

bool LineReader::Fill() {
  if (finished_) return false;
  pos_ = 0;
  end_ = source_(buffer_.data(), buffer_.size());
  if (end_ == 0) finished_ = true;
  return end_ != 0;
}

std::string LineReader::ReadLine() {
  std::string line;
  cut_ = false;
  // The line's length so far; a CR counts once the byte after it shows that
  // it is no part of a CR LF.
  std::size_t length = 0;
  bool afterCr = false;
  for (;;) {
    if (pos_ == end_ && !Fill()) break;
    const char c = buffer_[pos_];
    if (c == '\x1a') {
      // The end-of-file byte: nothing after it is input to this reader.
      ++pos_;
      if (!leave_) pos_ = end_;
      finished_ = true;
      break;
    }
    if (c == '\n') {
      ++pos_;
      break;
    }
    const std::size_t grows = (c == '\r' ? 0 : 1) + (afterCr ? 1 : 0);
    if (length + grows > limit_) {
      cut_ = true;
      break;
    }
    ++pos_;
    length += grows;
    afterCr = c == '\r';
    // A CR before LF ends the line with it; a lone CR is dropped, so either
    // way it never becomes part of the text.
    if (c != '\r') line.push_back(c);
  }
  if (leave_) {
    const std::size_t unused = end_ - pos_;
    pos_ = end_ = 0;
    leave_(unused);
  }
  return line;
}

}  // namespace velmaron
