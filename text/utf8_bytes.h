// The shape of UTF-8 bytes, for code that counts, cuts or checks text byte by
// byte.
#pragma once

#include <cstddef>

namespace velmaron {

// Whether a byte continues a character begun before it (10xxxxxx): a count of
// the bytes that are not is a count of characters, and a cut before one of
// them never splits a character.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence a byte opens: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for one that opens none (a continuation, a lead that could only
// begin an overlong form of ASCII, or one beyond U+10FFFF). The bytes after
// it are for the caller to check.
constexpr std::size_t Utf8SequenceLength(unsigned char byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

}  // namespace velmaron
