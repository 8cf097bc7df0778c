/*
 * Checks a progress line that sits between the walk's reports and a printer. Each report is passed
 * on to the Recorder, and the line draws a count and the current path on a fake terminal whose
 * writes land in screen. The fixture's clock returns the settable now, so each test moves time by
 * hand. The tests then check when the line is drawn, when it is erased, and how paths are escaped
 * and cut to fit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/progress_line.h"

namespace velmaron {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records what it is told, in order, as the printer behind the line.
// With lists, it stands for the listing, which writes a line for every
// directory set.
struct Recorder : Reporter {
  void Entering(const std::string&) override {}
  void Set(const std::string& path, const TMoment&, bool, const TMoment&) override {
    said.push_back("set " + path);
  }
  void NotSet(const std::string& path, std::uint32_t code, const std::string&) override {
    said.push_back("not set " + path + " " + std::to_string(code));
  }
  void Unreachable(const std::string& path, const std::string&) override {
    said.push_back("unreachable " + path);
  }
  // ErasedBeforeAListingsLineOnly flips this to see whether a Set erases the line before the
  // printer writes.
  bool ListsEachDirectory() const override { return lists; }
  bool Stopped() const override { return false; }
  bool lists = false;
  std::vector<std::string> said;
};

// The terminal and the printer write into one log, so their order shows.
class ProgressLineTest : public ::testing::Test {
 protected:
  // Each terminal write becomes one entry in screen, so its size counts draws and erases together.
  ProgressTerminal Terminal(std::size_t columns) {
    return ProgressTerminal{[this](std::string_view bytes) { screen.push_back(std::string(bytes)); },
                            columns};
  }
  // The line reads time only through this clock; now starts at the epoch and moves only when a
  // test advances it.
  ProgressLine::Clock Clock() {
    return [this] { return now; };
  }
  Clock::time_point now{};
  std::vector<std::string> screen;
  Recorder printer;
};

// Nothing is drawn before one second. After the draw at 1000ms, reports at 1100ms and 1249ms are
// passed over and the next draw comes at 1250ms.
TEST_F(ProgressLineTest, SilentForTheFirstSecondThenAFewTimesASecond) {
  ProgressLine line(printer, Terminal(80), Clock());
  const std::pair<std::chrono::milliseconds, bool> steps[] = {
      {0ms, false},    {500ms, false},  {999ms, false}, {1000ms, true},
      {1100ms, false}, {1249ms, false}, {1250ms, true}};
  std::size_t draws = 0;
  for (const auto& [at, drawn] : steps) {
    SCOPED_TRACE(at.count());
    now = Clock::time_point{} + at;
    line.Set("top/a", {}, false, {});
    draws += drawn;
    EXPECT_EQ(screen.size(), draws);
  }
  // Seven Set calls were made, so the count reads 7 though only two of them were drawn.
  EXPECT_EQ(screen.back(), "\r7 directories done  top/a");
  // Every report reaches the printer, drawn or not.
  EXPECT_EQ(printer.said.size(), std::size(steps));
}

TEST_F(ProgressLineTest, ErasedBeforeEveryOtherLineAndAtTheEnd) {
  {
    ProgressLine line(printer, Terminal(80), Clock());
    now += 2s;
    line.Entering("top/a/longer name");
    const std::string drawn = "\r0 directories done  top/a/longer name";
    // The blanks number drawn.size() minus one, for its leading carriage return, so they cover
    // exactly the visible text.
    const std::string erase = "\r" + std::string(drawn.size() - 1, ' ') + "\r";
    ASSERT_EQ(screen, std::vector<std::string>{drawn});
    line.NotSet("top/a", 22, "no time");
    EXPECT_EQ(screen.back(), erase);
    // Nothing drawn, nothing to erase.
    line.Unreachable("top/b", "gone");
    EXPECT_EQ(screen.size(), 2u);
    now += 1s;
    line.Set("top/a/longer name", {}, false, {});
    // The count reads 2 after a NotSet, an Unreachable and a Set; one more Set below makes it 3.
    EXPECT_EQ(screen.back(), "\r2 directories done  top/a/longer name");
    now += 1s;
    // The old line was 37 columns and the new one 25, so 12 blanks pad it and no separate erase is
    // written.
    line.Set("top/x", {}, false, {});
    // A shorter line covers what the longer one left.
    EXPECT_EQ(screen.back(), "\r3 directories done  top/x" + std::string(12, ' '));
    EXPECT_EQ(screen.size(), 4u);
  }
  EXPECT_EQ(screen.back(), "\r" + std::string(37, ' ') + "\r");
  EXPECT_EQ(printer.said, (std::vector<std::string>{"not set top/a 22", "unreachable top/b",
                                                    "set top/a/longer name", "set top/x"}));
}

// The run writes nothing for a directory set, so the line stays; the listing
// writes one, so the line goes first and comes back after it.
TEST_F(ProgressLineTest, ErasedBeforeAListingsLineOnly) {
  for (const bool lists : {false, true}) {
    SCOPED_TRACE(lists);
    screen.clear();
    printer.lists = lists;
    ProgressLine line(printer, Terminal(80), Clock());
    now += 2s;
    line.Entering("top/a");
    ASSERT_EQ(screen.size(), 1u);
    line.Set("top/a", {}, false, {});
    const std::string erase = "\r" + std::string(screen.front().size() - 1, ' ') + "\r";
    // Without a listing, Set leaves the line in place; with one, Set writes an erase first.
    EXPECT_EQ(screen.size(), lists ? 2u : 1u);
    if (lists) {
      EXPECT_EQ(screen.back(), erase);
    }
    now += 1s;
    line.Set("top/b", {}, false, {});
    EXPECT_EQ(screen.back(), "\r2 directories done  top/b");
    EXPECT_EQ(screen.size(), lists ? 3u : 2u);
    line.Erase();
  }
}

TEST_F(ProgressLineTest, PathsAreEscapedAndCutToTheTerminalsWidth) {
  ProgressLine line(printer, Terminal(40), Clock());
  now += 2s;
  // On a 40-column terminal the drawn text is 39 columns wide, so the escaped path keeps only its
  // tail after three dots.
  line.Entering("top/\x1b[2Jdeep/\xc3\xa9t\xc3\xa9/and/further/down/it/goes");
  const std::string text = screen.back().substr(1);
  EXPECT_EQ(text, "0 directories done  ...er/down/it/goes'");
  EXPECT_EQ(TextWidth(text), 39u);
  now += 1s;
  line.Entering("\x1b[2J");
  // A path of only a control sequence is shown in $'...' form with the escape byte written as
  // \x1b.
  EXPECT_EQ(screen.back().substr(0, 30), "\r0 directories done  $'\\x1b[2J");
}

TEST(TailOfWidth, CutsWholeCharactersFromTheFront) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string expected;
  };
  // Width counts characters, not bytes: five two-byte letters fill 5 columns and stay whole, while
  // six are cut to dots and the last two.
  const Case cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdef", 5, "...ef"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 5, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 5, "...\xc3\xa9\xc3\xa9"},
      {"abcdef", 2, ".."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TailOfWidth(c.text, c.width), c.expected) << c.text << " " << c.width;
  }
}

}  // namespace
}  // namespace velmaron
