#include "text/wide_text.h"

#include "text/utf8_bytes.h"

namespace velmaron {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::wstring& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<wchar_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
}

// The sequence a byte opens: its length (0 for a byte that opens none) and
// the bits it carries, those below its leading ones and the zero after them.
struct Lead {
  std::size_t Length;
  char32_t Bits;
};

Lead LeadOf(unsigned char byte) {
  const std::size_t length = Utf8SequenceLength(byte);
  return {length, static_cast<char32_t>(byte & (0xFF >> (length + 1)))};
}

// The smallest value each length may carry: a longer form of a smaller value
// is no character.
constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};

// The character that begins at pos, and its length; kReplacement and 1 where
// no valid sequence begins.
char32_t Decode(std::string_view text, std::size_t pos, std::size_t& length) {
  length = 1;
  const Lead lead = LeadOf(static_cast<unsigned char>(text[pos]));
  if (lead.Length == 0 || pos + lead.Length > text.size()) return kReplacement;
  char32_t c = lead.Bits;
  for (std::size_t i = 1; i < lead.Length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!IsUtf8Continuation(byte)) return kReplacement;
    c = (c << 6) | (byte & 0x3F);
  }
  if (c < kLeast[lead.Length] || c > 0x10FFFF) return kReplacement;
  length = lead.Length;
  return c;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
      const char32_t low = static_cast<char16_t>(wide[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      out += static_cast<wchar_t>(byte);
      ++pos;
      continue;
    }
    std::size_t length = 1;
    const char32_t c = Decode(text, pos, length);
    // An encoded pair of surrogates stays the pair it was; a lone one, itself.
    AppendUtf16(out, c);
    pos += length;
  }
  return out;
}

std::size_t IncompleteTail(std::string_view text) {
  // A sequence is at most four bytes: look back no further than three.
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if (IsUtf8Continuation(byte)) continue;
    const std::size_t length = LeadOf(byte).Length;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace velmaron
