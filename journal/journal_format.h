// The journal's lines: what a run replaced, written so that any name the file
// system holds comes back byte for byte. A journal is text, one fact a line:
//
//   velmaron-journal 1
//   argv <field>...                  the command line, each word a field
//   folder <field>                   the working folder the run's paths start from
//   tree <field>                     the directory the run was named on, as given
//   start <instant>
//   set <volume> <number> <old> <new> <kept> <tail>
//                                    one per setting, written before it is made
//   end <instant> <status>           once the run is over
//
// A field is the bytes of a word or a path with every byte below 0x21, 0x7F
// and "%" written %HH (two upper-case hex digits), and the empty one "%": no
// field holds a blank or a line feed, so no name can split or forge a line.
// An instant is seconds since 1970 UTC, a dot and nine digits of nanoseconds
// ("-1.500000000" is half a second before 1970). The volume is a decimal
// number, the number 32 hex digits (the inode or file ID, its bytes in
// order). A setting's path is the first <kept> bytes of the path before it
// and then the bytes of <tail>: however deep a tree, a record costs what
// its last names cost, not its whole path.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk_interface.h"
#include "time/moment.h"

namespace velmaron {

inline constexpr std::string_view kJournalMagic = "velmaron-journal 1";

struct JournalHead {
  std::vector<std::string> CommandLine;
  std::string Folder;  // where a relative path of the run starts
  std::string Tree;    // the directory named, as given: each path begins with it
  TInstant Start;
};

// One directory's setting: what it held and what it was given.
struct JournalRecord {
  DirectoryIdentity Identity;
  TInstant Old;
  TInstant New;
};

struct JournalEnd {
  TInstant End;
  int Status = 0;
};

std::string EscapedField(std::string_view bytes);
// The bytes of a field; nothing when it is no field (a bad escape, a blank).
std::optional<std::string> FieldBytes(std::string_view field);

std::string InstantText(const TInstant& instant);
std::optional<TInstant> InstantOfText(std::string_view text);

std::string IdentityNumberText(const DirectoryIdentity& identity);
bool ReadIdentityNumber(std::string_view text, DirectoryIdentity& identity);

// A whole decimal field; nothing where any of it is not the number.
template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The instant's calendar date and clock in UTC, to the second.
struct UtcFields {
  int Year;
  unsigned Month, Day;
  long Hour, Minute, Second;
};
UtcFields UtcFieldsOf(const TInstant& instant);

// The instant in UTC as ISO 8601 writes it, to the second: "2026-12-13T19:30:12Z".
std::string UtcText(const TInstant& instant);

// Each with its line feed. A record's path is told by how many bytes of the
// previous record's path it keeps and the bytes that follow them.
std::string HeadLines(const JournalHead& head);
std::string RecordLine(const JournalRecord& record, std::size_t kept, std::string_view tail);
std::string EndLine(const JournalEnd& end);

}  // namespace velmaron
