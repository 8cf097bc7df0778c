// LineReader on input served in fuzzed pieces: each line must be what a plain
// reading gives (the bytes up to LF, every CR dropped, nothing from byte 26
// on), however the source splits the bytes. With a source that takes back
// what a line did not use, each line must also leave the input just after its
// end, and a line over a small fuzzed limit must stop at the limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/console/console.h"

using namespace velmaron;

namespace {

struct Line {
  std::string text;
  bool cut = false;
  std::size_t next = 0;  // where the input stands afterwards
};

// The length that counts against the limit: every byte but a CR at the end,
// which may yet be part of the line's CR LF.
std::size_t CountedLength(const std::string& bytes) {
  return bytes.size() - (!bytes.empty() && bytes.back() == '\r' ? 1 : 0);
}

std::string WithoutCr(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c != '\r') text.push_back(c);
  }
  return text;
}

std::vector<Line> ReferenceLines(const std::string& input, std::size_t count, std::size_t limit) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  bool ended = false;
  while (lines.size() < count) {
    if (ended || pos == input.size()) {
      lines.push_back({"", false, pos});
      ended = true;
      continue;
    }
    const std::size_t stop = std::min(input.find_first_of(std::string("\n\x1a", 2), pos), input.size());
    const std::string bytes = input.substr(pos, stop - pos);
    if (CountedLength(bytes) <= limit) {
      if (stop < input.size() && input[stop] == '\x1a') ended = true;
      pos = std::min(stop + 1, input.size());
      lines.push_back({WithoutCr(bytes), false, pos});
      continue;
    }
    // Cut: the longest beginning that still counts no more than the limit.
    std::size_t keep = 0;
    while (keep < bytes.size() && CountedLength(bytes.substr(0, keep + 1)) <= limit) ++keep;
    pos += keep;
    lines.push_back({WithoutCr(bytes.substr(0, keep)), true, pos});
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  // Piece sizes 1..256, used in turn; a source never returns 0 before its end.
  std::vector<std::size_t> pieces;
  for (int n = 1 + in.Byte() % 8; n > 0; --n) pieces.push_back(1 + in.Byte());
  const std::uint8_t mode = in.Byte();
  const bool givesBack = (mode & 1) != 0;
  const std::size_t limit = givesBack ? mode / 2 % 24 : LineReader::kLineLimit;
  const std::string input = in.Rest();

  std::size_t served = 0, turn = 0, callsAfterEnd = 0;
  LineReader::Source source = [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (capacity == 0) fuzz::Fail("a source asked for nothing");
    if (served == input.size()) {
      ++callsAfterEnd;
      return 0;
    }
    const std::size_t n = std::min({capacity, pieces[turn++ % pieces.size()], input.size() - served});
    std::copy_n(input.data() + served, n, buffer);
    served += n;
    return n;
  };
  LineReader::Leave leave;
  if (givesBack) {
    leave = [&](std::size_t unused) {
      if (unused > served) fuzz::Fail("more given back than was served");
      served -= unused;
    };
  }
  LineReader reader(source, leave, limit);

  const std::size_t lineCount =
      1 + std::count(input.begin(), input.end(), '\n') + 2 + (givesBack ? input.size() : 0);
  const std::vector<Line> expected = ReferenceLines(input, lineCount, limit);
  for (const Line& want : expected) {
    const std::string got = reader.ReadLine();
    if (got != want.text) fuzz::Fail("line differs; expected", want.text);
    if (reader.Cut() != want.cut) fuzz::Fail(want.cut ? "line not cut" : "line cut", want.text);
    if (givesBack && served != want.next) fuzz::Fail("input left at the wrong place after", want.text);
  }
  // Once the input has ended the source is not asked again and again.
  if (callsAfterEnd > 1) fuzz::Fail("source read again after its end");
  return 0;
}
