// A run's journal as it is written: the head when the file is made, one
// record before each setting (the threads of a walk take turns), and the
// end, after which everything is synced to the disk. Nothing is held in the
// program between records but the last path: each record goes to the kernel
// as it is written, so memory does not grow with the tree and a killed run
// leaves every record of what it set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "journal/journal_format.h"
#include "platform/journal_file.h"
#include "platform/worker_threads.h"

namespace velmaron {

class JournalWriter {
 public:
  explicit JournalWriter(std::unique_ptr<JournalFile> file) : file_(std::move(file)) {}

  // Each gives 0, else the system's error code; after a failure every later
  // call fails with it too, so that no record follows one that is missing.
  std::uint32_t Begin(const JournalHead& head);
  std::uint32_t Record(const std::string& path, const JournalRecord& record);
  std::uint32_t Finish(const JournalEnd& end);
  // How many records were written.
  std::size_t Records() const { return records_; }

 private:
  std::uint32_t Append(const std::string& text);

  WorkGate gate_;  // the system's own lock, as the walk's threads use
  std::unique_ptr<JournalFile> file_;
  std::string lastPath_;  // the path each record is told from
  std::size_t records_ = 0;
  std::uint32_t failed_ = 0;
};

}  // namespace velmaron
