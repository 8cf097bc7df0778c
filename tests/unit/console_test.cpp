#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"

namespace velmaron {
namespace {

struct Sink {
  std::vector<std::string> writes;
  BufferedOutput::Sink Get() {
    return [this](const char* data, std::size_t size) { writes.emplace_back(data, size); };
  }
};

TEST(BufferedOutput, OnAConsoleEachLineGoesOutAtItsEndAsTheSystemEndsIt) {
  for (const std::string lineEnd : {"\n", "\r\n"}) {
    SCOPED_TRACE(lineEnd.size());
    Sink sink;
    BufferedOutput out(sink.Get(), true, lineEnd);
    out.Write("Error ");
    out.Write("5");
    EXPECT_TRUE(sink.writes.empty());
    out.EndLine();
    out.EndLine();
    EXPECT_EQ(sink.writes, (std::vector<std::string>{"Error 5" + lineEnd, lineEnd}));
  }
}

// Every write but a prompt's ends a line, whatever the lines' lengths: a
// reader killed between two writes sees no half path.
TEST(BufferedOutput, OtherwiseItWritesOnlyWholeLinesOnceItHolds128Bytes) {
  struct Case {
    std::vector<std::size_t> lengths;
    std::vector<std::size_t> writeSizes;  // each line's length plus 2 for CR LF
  };
  const Case cases[] = {
      {{100, 100}, {204}},           // the second line's end passes 128
      {{60, 60, 60}, {186}},         // three short lines go out together
      {{126}, {128}},                // exactly full at the line end
      {{200, 10}, {202}},            // the long line goes out alone and whole
      {{10, 100000, 10}, {100014}},  // a line longer than the buffer is not cut either
      {{10, 10}, {}},                // under 128: kept for the next write
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengths.size());
    Sink sink;
    BufferedOutput out(sink.Get(), false, "\r\n");
    for (const std::size_t length : c.lengths) {
      // In pieces, as names and their quoting are written.
      out.Write(std::string(length / 2, 'x'));
      out.Write(std::string(length - length / 2, 'y'));
      out.EndLine();
    }
    std::vector<std::size_t> sizes;
    for (const std::string& w : sink.writes) {
      sizes.push_back(w.size());
      EXPECT_EQ(w.substr(w.size() - 2), "\r\n");
    }
    EXPECT_EQ(sizes, c.writeSizes);
  }
}

TEST(BufferedOutput, FlushWritesAPromptBeforeItsLineEnds) {
  Sink sink;
  BufferedOutput out(sink.Get(), false, "\n");
  out.Write("Done");
  out.EndLine();
  out.Write("Enter the new date: ");
  out.Flush();
  out.Flush();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"Done\nEnter the new date: "}));
  out.Write(std::string(300, 'z'));
  out.Flush();
  ASSERT_EQ(sink.writes.size(), 2u);
  EXPECT_EQ(sink.writes[1], std::string(300, 'z'));
}

// Serves the input in pieces of `chunk` bytes, as a pipe may.
LineReader::Source Chunks(const std::string& input, std::size_t chunk) {
  auto pos = std::make_shared<std::size_t>(0);
  return [input, chunk, pos](char* buffer, std::size_t capacity) {
    const std::size_t n = std::min({chunk, capacity, input.size() - *pos});
    input.copy(buffer, n, *pos);
    *pos += n;
    return n;
  };
}

TEST(LineReader, ReadsOneLineWhateverThePiecesTheInputComesIn) {
  struct Case {
    std::string input, first, second;
  };
  const Case cases[] = {
      {"31.12.2007 13:00\r\nnext\r\n", "31.12.2007 13:00", "next"},
      {"a\rb\r\rc\n", "abc", ""},
      {"  blanks stay  \n", "  blanks stay  ", ""},
      {"before\x1a"
       "after\n",
       "before", ""},
      {"no line end", "no line end", ""},
      {"\r\n\n", "", ""},
      {"", "", ""},
      {std::string("nul\0byte\n", 9), std::string("nul\0byte", 8), ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
      LineReader reader(Chunks(c.input, chunk));
      EXPECT_EQ(reader.ReadLine(), c.first) << c.input << " chunk " << chunk;
      EXPECT_EQ(reader.ReadLine(), c.second) << c.input << " chunk " << chunk;
    }
  }
}

// An input that can be read in pieces and given back to, as a file can: what
// is left after a line is what the next reader of the input would get.
struct Rewindable {
  std::string input;
  std::size_t chunk = 65536;
  std::size_t pos = 0;
  LineReader Reader(std::size_t limit = LineReader::kLineLimit) {
    return LineReader(
        [this](char* buffer, std::size_t capacity) {
          const std::size_t n = std::min({chunk, capacity, input.size() - pos});
          input.copy(buffer, n, pos);
          pos += n;
          return n;
        },
        [this](std::size_t unused) { pos -= unused; }, limit);
  }
  std::string Rest() const { return input.substr(pos); }
};

TEST(LineReader, TakesOneLineAndLeavesTheRestToTheNextReader) {
  struct Case {
    std::string input, line, rest;
  };
  const Case cases[] = {
      {"31.12.2007 13:00\r\nline 2\nline 3\n", "31.12.2007 13:00", "line 2\nline 3\n"},
      {"a\r\r\nb", "a", "b"},
      {"before\x1a"
       "after\n",
       "before", "after\n"},
      {"\nx", "", "x"},
      {"no line end", "no line end", ""},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{65536}}) {
      Rewindable in{c.input, chunk};
      LineReader reader = in.Reader();
      EXPECT_EQ(reader.ReadLine(), c.line) << c.input << " chunk " << chunk;
      EXPECT_FALSE(reader.Cut());
      EXPECT_EQ(in.Rest(), c.rest) << c.input << " chunk " << chunk;
    }
  }
}

// A line may be 4 bytes long here: a CR just before the line's end does not
// count, any other CR does, though none is kept.
TEST(LineReader, CutsALineLongerThanTheLimitAndReadsNoFurther) {
  struct Case {
    std::string input, line;
    bool cut;
    std::string rest;
  };
  const Case cases[] = {
      {"abcd\nnext", "abcd", false, "next"}, {"abcd\r\nnext", "abcd", false, "next"},
      {"abcd", "abcd", false, ""},           {"abcd\x1a", "abcd", false, ""},
      {"ab\rc\n", "abc", false, ""},         {"\r\r\r\r\r\n", "", false, ""},
      {"abcde\n", "abcd", true, "e\n"},      {"ab\rcd\n", "abc", true, "d\n"},
      {"abcd\rx\n", "abcd", true, "x\n"},    {"\r\r\r\r\r\rx", "", true, "\rx"},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{65536}}) {
      Rewindable in{c.input, chunk};
      LineReader reader = in.Reader(4);
      EXPECT_EQ(reader.ReadLine(), c.line) << c.input << " chunk " << chunk;
      EXPECT_EQ(reader.Cut(), c.cut) << c.input << " chunk " << chunk;
      EXPECT_EQ(in.Rest(), c.rest) << c.input << " chunk " << chunk;
    }
  }
}

TEST(LineReader, KeepsSixteenMebibytesOfALine) {
  const std::string full(LineReader::kLineLimit, 'q');
  Rewindable exact{full + "\r\nnext"};
  LineReader reader = exact.Reader();
  EXPECT_EQ(reader.ReadLine(), full);
  EXPECT_FALSE(reader.Cut());
  EXPECT_EQ(exact.Rest(), "next");

  Rewindable over{full + "qq\n"};
  LineReader cutting = over.Reader();
  EXPECT_EQ(cutting.ReadLine(), full);
  EXPECT_TRUE(cutting.Cut());
  EXPECT_EQ(over.Rest(), "qq\n");
  // Without a Leave function the reader goes on where the cut stopped.
  LineReader keeping(Chunks(full + "qq\n", 65536));
  EXPECT_EQ(keeping.ReadLine(), full);
  EXPECT_TRUE(keeping.Cut());
  EXPECT_EQ(keeping.ReadLine(), "qq");
  EXPECT_FALSE(keeping.Cut());
}

TEST(LineReader, AFailedReadKeepsWhatWasReadAndRaisesNothing) {
  int calls = 0;
  LineReader reader([&calls](char* buffer, std::size_t) -> std::size_t {
    if (calls++ > 0) return 0;  // the failure after the first piece
    buffer[0] = 'x';
    return 1;
  });
  EXPECT_EQ(reader.ReadLine(), "x");
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace velmaron
