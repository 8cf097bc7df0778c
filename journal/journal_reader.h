// A journal read back, a line at a time: the head first, then each setting
// in the order it was made, then the end when the run lived to write it. A
// run that was killed leaves no end and perhaps a last line cut short, which
// counts for nothing: its setting was never made, the record being written
// before it.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_format.h"

namespace velmaron {

class JournalReader {
 public:
  explicit JournalReader(std::istream& in) : in_(in) {}

  // The head; nothing, with Error() set, when the text is no journal.
  std::optional<JournalHead> ReadHead();

  // What comes after the head, line by line.
  struct Finished {};  // no more lines: the end, or a killed run's last record
  using Item = std::variant<JournalRecord, JournalEnd, Finished>;
  // Nothing, with Error() set, at a line that is none of the journal's.
  std::optional<Item> Next();

  // The line the last failure was found on and what was wrong with it.
  const std::string& Error() const { return error_; }
  // Whether the last line was cut short (a run killed while writing it).
  bool Torn() const { return torn_; }
  // The path of the record Next gave last, as the run walked it.
  const std::string& Path() const { return path_; }

 private:
  // The next whole line; nothing at the end of the text or at a torn line.
  std::optional<std::string> Line();
  std::nullopt_t Fail(const std::string& what);
  bool FollowPath(const std::vector<std::string_view>& fields);

  std::istream& in_;
  std::string error_;
  std::string path_;
  std::size_t lineNumber_ = 0;
  bool torn_ = false;
};

// A journal at a glance, for the list of runs: its head, how many settings
// it records, its end where the run wrote one; Error() of the reader where
// it is no journal or breaks off.
struct JournalSummary {
  std::optional<JournalHead> Head;
  std::size_t Settings = 0;
  std::optional<JournalEnd> End;
  std::string Error;
};
JournalSummary SummaryOf(std::istream& in);

}  // namespace velmaron
