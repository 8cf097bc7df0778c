#include "platform/escaped_name.h"

#include <cstddef>

#include "platform/utf8_bytes.h"

namespace velmaron {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the well-formed UTF-8 character at pos that is no C1
// control; 0 when the bytes there are none.
std::size_t TextCharLength(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return IsControl(lead) ? 0 : 1;
  const std::size_t length = Utf8SequenceLength(lead);
  if (length == 0 || pos + length > s.size()) return 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  switch (lead) {
    case 0xC2: low = 0xA0; break;   // U+0080 to U+009F are the C1 controls
    case 0xE0: low = 0xA0; break;   // no overlong form
    case 0xED: high = 0x9F; break;  // no surrogate
    case 0xF0: low = 0x90; break;   // no overlong form
    case 0xF4: high = 0x8F; break;  // nothing above U+10FFFF
    default: break;
  }
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsUtf8Continuation(at(i))) return 0;
  }
  return length;
}

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\\': out += "\\\\"; return;
    case '\'': out += "\\'"; return;
    default:
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  std::string out = "$'";
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t safe = TextCharLength(name, pos);
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (safe == 0 || byte == '\\' || byte == '\'') {
      AppendEscapedByte(out, byte);
      ++pos;
    } else {
      out.append(name, pos, safe);
      pos += safe;
    }
  }
  out += '\'';
  return out;
}

std::string EscapedName(std::string_view name) {
  bool plain = name.substr(0, 2) != "$'";
  for (std::size_t pos = 0; plain && pos < name.size();) {
    const std::size_t safe = TextCharLength(name, pos);
    plain = safe != 0;
    pos += safe;
  }
  return plain ? std::string(name) : QuotedName(name);
}

}  // namespace velmaron
