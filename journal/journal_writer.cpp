#include "journal/journal_writer.h"

#include <algorithm>
#include <cstring>

namespace velmaron {
namespace {

// How many bytes two paths share from their start, compared a block at a
// time: in a deep chain each path is most of the one before.
std::size_t SharedStart(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 256;
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at + kBlock <= shorter && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
  while (at < shorter && a[at] == b[at]) ++at;
  return at;
}

}  // namespace

std::uint32_t JournalWriter::Append(const std::string& text) {
  if (failed_ == 0) failed_ = file_->Append(text);
  return failed_;
}

std::uint32_t JournalWriter::Begin(const JournalHead& head) {
  const GateLock lock(gate_);
  return Append(HeadLines(head));
}

std::uint32_t JournalWriter::Record(const std::string& path, const JournalRecord& record) {
  const GateLock lock(gate_);
  // A walk sets a directory after its subdirectories, so the path before
  // shares all but the last names with this one.
  const std::size_t kept = SharedStart(path, lastPath_);
  const std::string_view tail = std::string_view(path).substr(kept);
  if (const std::uint32_t error = Append(RecordLine(record, kept, tail)); error != 0) return error;
  lastPath_.resize(kept);
  lastPath_ += tail;
  ++records_;
  return 0;
}

std::uint32_t JournalWriter::Finish(const JournalEnd& end) {
  const GateLock lock(gate_);
  if (const std::uint32_t error = Append(EndLine(end)); error != 0) return error;
  return failed_ = file_->Sync();
}

}  // namespace velmaron
