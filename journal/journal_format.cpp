/*
 * Converts journal values to and from their text: byte strings become fields with %HH escapes,
 * instants become signed seconds, a dot and nine nanosecond digits, and identity numbers become
 * upper-case hex. Each writer has a reader here that gives nullopt or false on text it cannot
 * take. HeadLines, RecordLine and EndLine join these pieces into whole lines. UtcFieldsOf breaks
 * an instant into UTC calendar fields for UtcText.
 */
#include "journal/journal_format.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace velmaron {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::int32_t kNanosecondsPerSecond = 1'000'000'000;

// Control bytes, the blank and DEL are escaped so no field holds a separator; '%' is escaped so a
// literal percent is never read as the start of an escape. Bytes 0x80 and up pass unchanged.
bool IsEscaped(unsigned char byte) { return byte < 0x21 || byte == 0x7F || byte == '%'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string EscapedField(std::string_view bytes) {
  // Every escape has two digits after '%', so a lone "%" can stand for the empty string; an empty
  // field would otherwise vanish between two blanks.
  if (bytes.empty()) return "%";
  std::string field;
  field.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsEscaped(byte)) {
      field += c;
      continue;
    }
    field += '%';
    // High nibble, then low: a line feed 0x0A becomes "%0A", and a blank 0x20 becomes "%20".
    field += kHexDigits[byte >> 4];
    field += kHexDigits[byte & 0xF];
  }
  return field;
}

std::optional<std::string> FieldBytes(std::string_view field) {
  // This is tested before the empty check: "%" is the empty field, while empty text is no field at
  // all.
  if (field == "%") return std::string();
  if (field.empty()) return std::nullopt;
  std::string bytes;
  bytes.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != '%') {
      // A blank, control byte or DEL left bare means the text was never written by EscapedField.
      if (IsEscaped(byte)) return std::nullopt;
      bytes += field[i];
      continue;
    }
    // Two digits must follow: in "a%4", i is 1 and only 2 bytes remain, so it is refused.
    if (field.size() - i < 3) return std::nullopt;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    // HexValue knows only upper-case digits, so "%0a" is refused.
    if (high < 0 || low < 0) return std::nullopt;
    // "%7F" gives 7 * 16 + 15 = 127.
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

std::string InstantText(const TInstant& instant) {
  std::string nanos = std::to_string(instant.Nanoseconds);
  // Left-pads the nanoseconds to nine digits: Seconds 12 and Nanoseconds 5000 give "12.000005000".
  // This expects Nanoseconds from 0 to 999999999.
  return std::to_string(instant.Seconds) + "." + std::string(9 - nanos.size(), '0') + nanos;
}

std::optional<TInstant> InstantOfText(std::string_view text) {
  const std::size_t dot = text.find('.');
  // The dot plus exactly nine digits makes ten characters from the dot to the end.
  if (dot == std::string_view::npos || text.size() - dot != 10) return std::nullopt;
  const std::string_view fraction = text.substr(dot + 1);
  // NumberOf accepts a leading minus, so "-00000001" would otherwise parse as a fraction. Only the
  // seconds may carry a sign.
  if (fraction.front() == '-' || fraction.front() == '+') return std::nullopt;
  const auto seconds = NumberOf<std::int64_t>(text.substr(0, dot));
  const auto nanos = NumberOf<std::int32_t>(fraction);
  if (!seconds || !nanos || *nanos >= kNanosecondsPerSecond) return std::nullopt;
  return TInstant{*seconds, *nanos};
}

UtcFields UtcFieldsOf(const TInstant& instant) {
  using namespace std::chrono;
  const sys_seconds at{seconds{instant.Seconds}};
  // floor rounds toward the earlier day, so seconds -1 gives day 1969-12-31 and a clock of 86399
  // s, which is 23:59:59.
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss<seconds> clock{at - day};
  return {static_cast<int>(date.year()),
          static_cast<unsigned>(date.month()),
          static_cast<unsigned>(date.day()),
          static_cast<long>(clock.hours().count()),
          static_cast<long>(clock.minutes().count()),
          static_cast<long>(clock.seconds().count())};
}

std::string UtcText(const TInstant& instant) {
  const UtcFields at = UtcFieldsOf(instant);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ", at.Year, at.Month, at.Day, at.Hour,
                at.Minute, at.Second);
  return text;
}

std::string IdentityNumberText(const DirectoryIdentity& identity) {
  std::string text;
  text.reserve(identity.Number.size() * 2);
  for (const unsigned char byte : identity.Number) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
  }
  return text;
}

bool ReadIdentityNumber(std::string_view text, DirectoryIdentity& identity) {
  // Exactly two digits per byte of Number. On a bad digit the bytes before it are already
  // overwritten.
  if (text.size() != identity.Number.size() * 2) return false;
  for (std::size_t i = 0; i < identity.Number.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    identity.Number[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return true;
}

std::string HeadLines(const JournalHead& head) {
  std::string lines(kJournalMagic);
  lines += "\nargv";
  // Each word brings its own leading blank, so an empty command line leaves the bare tag "argv".
  for (const std::string& word : head.CommandLine) lines += " " + EscapedField(word);
  lines += "\nfolder " + EscapedField(head.Folder);
  lines += "\ntree " + EscapedField(head.Tree);
  lines += "\nstart " + InstantText(head.Start) + "\n";
  return lines;
}

// The path is written as a count of bytes kept from the previous record's path plus an escaped
// tail, never whole.
std::string RecordLine(const JournalRecord& record, std::size_t kept, std::string_view tail) {
  return "set " + std::to_string(record.Identity.Volume) + " " + IdentityNumberText(record.Identity) + " " +
         InstantText(record.Old) + " " + InstantText(record.New) + " " + std::to_string(kept) + " " +
         EscapedField(tail) + "\n";
}

std::string EndLine(const JournalEnd& end) {
  return "end " + InstantText(end.End) + " " + std::to_string(end.Status) + "\n";
}

}  // namespace velmaron
