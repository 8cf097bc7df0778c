#include "text/escaped_name.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

#include "platform/text/terminal_charset.h"
#include "text/utf8_bytes.h"

namespace velmaron {
namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Characters a terminal does not show but obeys: the bidirectional controls
// reorder what follows them on the line (U+202E makes "gpj.exe" read
// "exe.jpg"), and the line and paragraph separators may break it. The
// characters of no width (U+200B to U+200D, U+2060, U+FEFF) show nothing at
// all, so that two names that differ by one look alike.
bool IsFormatControl(char32_t c) {
  return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || c == 0x2060 ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// The code point of a well-formed sequence of `length` bytes at pos.
char32_t CodePoint(std::string_view s, std::size_t pos, std::size_t length) {
  static const unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<unsigned char>(s[pos]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  return c;
}

// The length of the character at pos as the locale's character set reads it
// (a legacy one: ISO-8859-x, KOI8, EUC-JP, GB18030, Big5, or ASCII in the C
// locale), when it is text; 0 when the bytes there make no character or a
// control. The system's own reading (wchar_t holds code points there) rather
// than tables of ours.
std::size_t LocaleTextCharLength(std::string_view s, std::size_t pos) {
  std::mbstate_t state{};
  wchar_t wide = 0;
  const std::size_t length = std::mbrtowc(&wide, s.data() + pos, s.size() - pos, &state);
  if (length == 0 || length > s.size() - pos) return 0;  // NUL, -1 and -2 alike
  const auto lead = static_cast<unsigned char>(s[pos]);
  // A terminal that reads bytes one at a time takes 0x80-0x9F as the C1
  // controls (0x9B is CSI) whatever the character set draws there (KOI8-R's
  // box lines).
  if (MB_CUR_MAX == 1 && lead >= 0x80 && lead <= 0x9F) return 0;
  if (std::iswcntrl(static_cast<std::wint_t>(wide)) || IsFormatControl(static_cast<char32_t>(wide))) return 0;
  // A quote or backslash inside a character (Big5's second bytes) would end
  // or escape the $'...' form: such a character is written byte by byte.
  for (std::size_t i = 1; i < length; ++i) {
    if (s[pos + i] == '\\' || s[pos + i] == '\'') return 0;
  }
  return length;
}

// The length of the well-formed UTF-8 character at pos that is no C1
// control nor a format control; 0 when the bytes there are none. A terminal
// that does not read UTF-8 has the locale's character set judge them.
std::size_t TextCharLength(std::string_view s, std::size_t pos, bool utf8) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return IsControl(lead) ? 0 : 1;
  if (!utf8) return LocaleTextCharLength(s, pos);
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
  return IsFormatControl(CodePoint(s, pos, length)) ? 0 : length;
}

// Whether every character is text that a terminal shows as it is.
bool IsPlainText(std::string_view text) {
  const bool utf8 = TerminalReadsUtf8();
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t safe = TextCharLength(text, pos, utf8);
    if (safe == 0) return false;
    pos += safe;
  }
  return true;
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

// The $'...' form of name into out, handed to flush whenever out has grown
// past `piece` bytes (never, for SIZE_MAX), and out left with the rest.
template <typename Flush>
void QuoteInto(std::string_view name, std::string& out, std::size_t piece, Flush flush) {
  out += "$'";
  const bool utf8 = TerminalReadsUtf8();
  for (std::size_t pos = 0; pos < name.size();) {
    const std::size_t safe = TextCharLength(name, pos, utf8);
    const auto byte = static_cast<unsigned char>(name[pos]);
    if (safe == 0 || byte == '\\' || byte == '\'') {
      AppendEscapedByte(out, byte);
      ++pos;
    } else {
      out.append(name, pos, safe);
      pos += safe;
    }
    if (out.size() >= piece) {
      flush(out);
      out.clear();
    }
  }
  out += '\'';
}

}  // namespace

std::string QuotedName(std::string_view name) {
  std::string out;
  QuoteInto(name, out, SIZE_MAX, [](const std::string&) {});
  return out;
}

std::string EscapedName(std::string_view name) {
  const bool plain = name.substr(0, 2) != "$'" && IsPlainText(name);
  return plain ? std::string(name) : QuotedName(name);
}

// The quotes around plain text tell it from the $'...' form, whatever it
// begins with.
std::string EchoedText(std::string_view text) {
  return IsPlainText(text) ? "'" + std::string(text) + "'" : QuotedName(text);
}

void WriteEchoedText(std::string_view text, const std::function<void(std::string_view)>& write) {
  if (IsPlainText(text)) {
    write("'");
    write(text);
    write("'");
    return;
  }
  constexpr std::size_t kPiece = 64 * 1024;
  std::string piece;
  QuoteInto(text, piece, kPiece, [&](const std::string& full) { write(full); });
  write(piece);
}

}  // namespace velmaron
