/*
 * Reads a journal back as JournalFormat wrote it. ReadHead must come first and takes the magic
 * line and the argv, folder, tree and start lines in that order. Next is then called repeatedly
 * and yields records and end lines until Finished. Across records, path_ is rebuilt from each
 * line's kept count and tail, so Path() follows the writer's lastPath_. Each failure goes through
 * Fail, which stores the current line number with the reason in error_. SummaryOf drives a reader
 * over a whole stream, counting settings.
 */
#include "journal/journal_reader.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace velmaron {
namespace {

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  // The test is <= so that a trailing blank adds a final empty field and an empty line gives one
  // empty field. "a " gives ["a", ""], and double blanks give empty fields, which FieldBytes and
  // NumberOf then refuse.
  while (from <= line.size()) {
    const std::size_t blank = line.find(' ', from);
    const std::size_t to = blank == std::string_view::npos ? line.size() : blank;
    fields.push_back(line.substr(from, to - from));
    from = to + 1;
  }
  return fields;
}

// The fields after the line's first word, named by it.
std::optional<std::vector<std::string_view>> Tagged(const std::string& line, std::string_view tag) {
  std::vector<std::string_view> fields = Fields(line);
  // Fields always returns at least one element, so front() has a field to compare.
  if (fields.front() != tag) return std::nullopt;
  fields.erase(fields.begin());
  return fields;
}

std::optional<JournalRecord> RecordOf(const std::vector<std::string_view>& f) {
  // The six fields are volume, number, old, new, kept and tail; FollowPath reads the last two.
  if (f.size() != 6) return std::nullopt;
  const auto volume = NumberOf<std::uint64_t>(f[0]);
  const auto old = InstantOfText(f[2]);
  const auto now = InstantOfText(f[3]);
  JournalRecord record;
  if (!volume || !old || !now || !ReadIdentityNumber(f[1], record.Identity)) return std::nullopt;
  record.Identity.Volume = *volume;
  record.Old = *old;
  record.New = *now;
  return record;
}

std::optional<JournalEnd> EndOf(const std::vector<std::string_view>& f) {
  if (f.size() != 2) return std::nullopt;
  const auto end = InstantOfText(f[0]);
  const auto status = NumberOf<int>(f[1]);
  if (!end || !status) return std::nullopt;
  return JournalEnd{*end, *status};
}

}  // namespace

std::optional<std::string> JournalReader::Line() {
  std::string line;
  if (!std::getline(in_, line)) return std::nullopt;
  ++lineNumber_;
  // A line without its line feed is the last, cut short as it was written.
  if (in_.eof()) {
    torn_ = true;
    return std::nullopt;
  }
  return line;
}

std::nullopt_t JournalReader::Fail(const std::string& what) {
  error_ = "line " + std::to_string(lineNumber_) + ": " + what;
  return std::nullopt;
}

std::optional<JournalHead> JournalReader::ReadHead() {
  const auto magic = Line();
  if (!magic || *magic != kJournalMagic) return Fail("not a velmaron journal");
  JournalHead head;
  const auto argv = Line();
  // argv may hold no words; each word that is present must decode as a field.
  const auto words = argv ? Tagged(*argv, "argv") : std::nullopt;
  if (!words) return Fail("no command line");
  for (const std::string_view word : *words) {
    auto bytes = FieldBytes(word);
    if (!bytes) return Fail("a word that is no field");
    head.CommandLine.push_back(std::move(*bytes));
  }
  const auto folderLine = Line();
  const auto folder = folderLine ? Tagged(*folderLine, "folder") : std::nullopt;
  auto folderBytes = folder && folder->size() == 1 ? FieldBytes(folder->front()) : std::nullopt;
  if (!folderBytes) return Fail("no working folder");
  head.Folder = std::move(*folderBytes);
  const auto treeLine = Line();
  const auto tree = treeLine ? Tagged(*treeLine, "tree") : std::nullopt;
  auto treeBytes = tree && tree->size() == 1 ? FieldBytes(tree->front()) : std::nullopt;
  // An empty folder ("%") is accepted, but the tree must hold at least one byte.
  if (!treeBytes || treeBytes->empty()) return Fail("no directory named");
  head.Tree = std::move(*treeBytes);
  const auto startLine = Line();
  const auto start = startLine ? Tagged(*startLine, "start") : std::nullopt;
  const auto instant = start && start->size() == 1 ? InstantOfText(start->front()) : std::nullopt;
  if (!instant) return Fail("no start");
  head.Start = *instant;
  return head;
}

// The record's path from the one before: a count of bytes kept that the
// path before has not, or a tail that is no field, makes it no record.
bool JournalReader::FollowPath(const std::vector<std::string_view>& fields) {
  const auto kept = NumberOf<std::size_t>(fields[4]);
  const auto tail = FieldBytes(fields[5]);
  // The count may not exceed the path rebuilt so far, so the first record must keep 0 bytes. With
  // a path_ of "/t/a/b", kept 4 and tail "" give "/t/a".
  if (!kept || !tail || *kept > path_.size()) return false;
  path_.resize(*kept);
  path_ += *tail;
  // A record whose rebuilt path is empty is refused.
  return !path_.empty();
}

std::optional<JournalReader::Item> JournalReader::Next() {
  const auto line = Line();
  // Both the end of the text and a torn last line give Finished; Torn() tells them apart. An end
  // line does not stop reading.
  if (!line) return Item{Finished{}};
  if (const auto set = Tagged(*line, "set")) {
    if (auto record = RecordOf(*set); record && FollowPath(*set)) return Item{*record};
  } else if (const auto end = Tagged(*line, "end")) {
    if (const auto ended = EndOf(*end)) return Item{*ended};
  }
  // A "set" or "end" line whose fields fail to parse also arrives here.
  return Fail("not a line of a journal");
}

JournalSummary SummaryOf(std::istream& in) {
  JournalReader reader(in);
  JournalSummary summary;
  summary.Head = reader.ReadHead();
  while (summary.Head) {
    const std::optional<JournalReader::Item> item = reader.Next();
    if (!item) break;
    // Finished returns with Error empty, even after a torn line.
    if (std::holds_alternative<JournalReader::Finished>(*item)) return summary;
    if (std::holds_alternative<JournalRecord>(*item)) ++summary.Settings;
    // When several end lines appear, the last one read is kept.
    if (const auto* end = std::get_if<JournalEnd>(&*item)) summary.End = *end;
  }
  summary.Error = reader.Error();
  return summary;
}

}  // namespace velmaron
