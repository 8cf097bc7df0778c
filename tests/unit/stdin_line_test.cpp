#include "platform/console/stdin_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/console/console.h"

namespace velmaron {
namespace {

using Kind = StdinDevice::Kind;
using Look = StdinDevice::Look;

// How a pipe answers a look.
enum class PeekAnswer { kAlways, kEveryOtherTime, kNever };

// An input held in memory that hands out at most `chunk` bytes a call, as a
// pipe or a slow file may; what StdinLine leaves is what the next reader of
// the input would get.
struct FakeInput {
  std::string input;
  Kind kind;
  std::size_t chunk;
  PeekAnswer peekAnswer = PeekAnswer::kAlways;
  std::size_t pos = 0;

  std::string Rest() const { return input.substr(pos); }
};

class FakeDevice final : public StdinDevice {
 public:
  explicit FakeDevice(FakeInput& in) : in_(in) {}
  Kind Probe() override { return in_.kind; }
  std::size_t Read(char* buffer, std::size_t capacity) override {
    const std::size_t n = Serve(buffer, capacity);
    in_.pos += n;
    return n;
  }
  Peeked Peek(char* buffer, std::size_t capacity) override {
    EXPECT_EQ(in_.kind, Kind::kPeekable) << "only a pipe is looked at";
    if (in_.peekAnswer == PeekAnswer::kNever) return {Look::kUnable, 0};
    if (in_.peekAnswer == PeekAnswer::kEveryOtherTime && (looks_++ % 2 == 0)) return {Look::kNothingYet, 0};
    return {Look::kServed, Serve(buffer, capacity)};
  }
  void SeekBack(std::size_t count) override {
    EXPECT_EQ(in_.kind, Kind::kSeekable) << "only a file is moved back in";
    EXPECT_LE(count, in_.pos);
    in_.pos -= count;
  }
  std::uint32_t Error() const override { return 0; }

 private:
  std::size_t Serve(char* buffer, std::size_t capacity) {
    const std::size_t n = std::min({in_.chunk, capacity, in_.input.size() - in_.pos});
    in_.input.copy(buffer, n, in_.pos);
    return n;
  }
  FakeInput& in_;
  unsigned looks_ = 0;
};

struct Reader {
  explicit Reader(FakeInput& in, std::size_t limit = LineReader::kLineLimit)
      : stdin(std::make_unique<FakeDevice>(in)),
        lines([this](char* buffer, std::size_t capacity) { return stdin.Read(buffer, capacity); },
              [this](std::size_t unused) { stdin.Leave(unused); }, limit) {}
  StdinLine stdin;
  LineReader lines;
};

struct Source {
  const char* name;
  Kind kind;
  PeekAnswer peekAnswer;
};

const Source kSources[] = {
    {"file", Kind::kSeekable, PeekAnswer::kAlways},
    {"pipe", Kind::kPeekable, PeekAnswer::kAlways},
    {"pipe often empty", Kind::kPeekable, PeekAnswer::kEveryOtherTime},
    {"pipe that cannot be peeked at", Kind::kPeekable, PeekAnswer::kNever},
    {"terminal", Kind::kOther, PeekAnswer::kAlways},
};

// Each line takes what it used and no more, whatever kind of input it comes
// from and however small the pieces that input is handed out in; the next
// line starts exactly where the last one ended.
TEST(StdinLine, EachLineTakesWhatItUsedAndLeavesTheRest) {
  struct Case {
    std::string input, first, afterFirst, second, afterSecond;
  };
  const Case cases[] = {
      {"31.12.2007 13:00\r\nline 2\nline 3\n", "31.12.2007 13:00", "line 2\nline 3\n", "line 2", "line 3\n"},
      {"a\nb", "a", "b", "b", ""},
      {"no line end", "no line end", "", "", ""},
      {"before\x1a"
       "after\nmore",
       "before", "after\nmore", "", "after\nmore"},
      {"\n\n", "", "\n", "", ""},
      {std::string(70000, 'x') + "\nrest", std::string(70000, 'x'), "rest", "rest", ""},
  };
  for (const Source& source : kSources) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
      for (const Case& c : cases) {
        const std::string where =
            std::string(source.name) + ", chunk " + std::to_string(chunk) + ": " + c.input.substr(0, 40);
        FakeInput in{c.input, source.kind, chunk, source.peekAnswer};
        Reader reader(in);
        EXPECT_EQ(reader.lines.ReadLine(), c.first) << where;
        EXPECT_EQ(in.Rest(), c.afterFirst) << where;
        EXPECT_EQ(reader.lines.ReadLine(), c.second) << where;
        EXPECT_EQ(in.Rest(), c.afterSecond) << where;
      }
    }
  }
}

// A cut line takes only what the line kept, and the byte that showed it too
// long where that byte cannot be given back: on a terminal, or in a pipe
// where it had to be waited for. Nothing further is taken.
TEST(StdinLine, ACutLineLeavesItsOverlongPart) {
  struct Case {
    Source source;
    std::size_t chunk;
    std::string rest;
  };
  const Case cases[] = {
      {kSources[0], 1, "ef\nnext"},     {kSources[0], 65536, "ef\nnext"}, {kSources[1], 1, "ef\nnext"},
      {kSources[1], 65536, "ef\nnext"}, {kSources[2], 1, "f\nnext"},      {kSources[2], 65536, "ef\nnext"},
      {kSources[3], 65536, "f\nnext"},  {kSources[4], 65536, "f\nnext"},
  };
  for (const Case& c : cases) {
    FakeInput in{"abcdef\nnext", c.source.kind, c.chunk, c.source.peekAnswer};
    Reader reader(in, 4);
    EXPECT_EQ(reader.lines.ReadLine(), "abcd") << c.source.name << ", chunk " << c.chunk;
    EXPECT_TRUE(reader.lines.Cut());
    EXPECT_EQ(in.Rest(), c.rest) << c.source.name << ", chunk " << c.chunk;
  }
}

}  // namespace
}  // namespace velmaron
