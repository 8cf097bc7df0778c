// The program's text is UTF-8 bytes everywhere; Windows speaks UTF-16. These
// two turn one into the other at the edge of the Win32 calls.
#pragma once

#include <string>
#include <string_view>

namespace velmaron {

// UTF-16 as UTF-8. A lone surrogate, which NTFS allows in a name, is kept as
// its own three bytes (as WTF-8 does), so that the name converts back to the
// very same UTF-16 and the entry can still be opened.
std::string Utf8FromWide(std::wstring_view wide);

// UTF-8 (and the lone surrogates above) as UTF-16. A byte that begins no
// valid sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

// How many bytes at the end of text are the beginning of a sequence that the
// next bytes may still complete (0 to 3).
std::size_t IncompleteTail(std::string_view text);

}  // namespace velmaron
