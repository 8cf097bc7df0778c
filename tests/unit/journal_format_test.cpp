// The journal's lines: every name comes back byte for byte and never spans
// or forges a line, each path told from the one before; a run killed
// mid-record leaves a journal that still reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "journal/journal_format.h"
#include "journal/journal_reader.h"
#include "journal/journal_writer.h"

namespace velmaron {
namespace {

// A journal file that keeps what is written in a string, or fails from the
// given append on.
class TextFile final : public JournalFile {
 public:
  TextFile(std::string& text, int failAt = -1) : text_(text), failAt_(failAt) {}
  std::uint32_t Append(std::string_view bytes) override {
    if (appends_++ == failAt_) return 28;
    text_.append(bytes);
    return 0;
  }
  std::uint32_t Sync() override { return 0; }

 private:
  std::string& text_;
  int failAt_;
  int appends_ = 0;
};

std::string AllBytes() {
  std::string bytes;
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

const JournalHead kHead{
    {"velmaron", "a b", "", "%", "--x\n"}, "/home/u/\xff folder", "top\n dir", TInstant{1700000000, 5}};

DirectoryIdentity Id(std::uint64_t volume, unsigned char first, unsigned char last) {
  DirectoryIdentity id;
  id.Volume = volume;
  id.Number.front() = first;
  id.Number.back() = last;
  return id;
}

struct Setting {
  std::string path;
  JournalRecord record;
};

// In a walk's order: deeper first, a parent after its subdirectories, and
// names no line may hold as they are.
std::vector<Setting> Hostile() {
  const std::string top = kHead.Tree;
  return {
      {top + "/plain/deeper", {Id(1, 2, 3), {0, 0}, {1, 0}}},
      {top + "/plain", {Id(UINT64_MAX, 0, 255), {-1, 999999999}, {1199145600, 0}}},
      {top + "/with blank and\nline feed", {Id(3, 4, 5), {-62135596800, 1}, {4354819200, 0}}},
      {top + "/x\nset 1 2 0.000000000 1.000000000 0 forged", {Id(5, 6, 7), {1, 100}, {2, 0}}},
      {top + "/%41%%", {Id(7, 8, 9), {2, 0}, {3, 0}}},
      {top + "/$'quoted'\r\t\x1b]0;title\x07/\xe2\x80\xae \xc3\xa9 \xff\xfe",
       {Id(9, 10, 11), {4, 0}, {5, 0}}},
      {top + "/$'quoted'\r\t\x1b]0;title\x07", {Id(9, 10, 12), {4, 0}, {5, 0}}},
      {top + "/" + AllBytes(), {Id(11, 12, 13), {6, 0}, {7, 0}}},
      {top, {Id(13, 14, 15), {8, 0}, {9, 0}}},
  };
}

std::string JournalText(const std::vector<Setting>& settings, bool ended) {
  std::string text;
  JournalWriter writer(std::make_unique<TextFile>(text));
  EXPECT_EQ(writer.Begin(kHead), 0u);
  for (const Setting& setting : settings) EXPECT_EQ(writer.Record(setting.path, setting.record), 0u);
  if (ended) {
    EXPECT_EQ(writer.Finish(JournalEnd{TInstant{1700000100, 0}, 1}), 0u);
  }
  return text;
}

struct ReadBack {
  std::optional<JournalHead> head;
  std::vector<Setting> settings;
  std::optional<JournalEnd> end;
  bool torn = false;
  std::string error;
};

ReadBack Read(const std::string& text) {
  std::istringstream in(text);
  JournalReader reader(in);
  ReadBack back;
  back.head = reader.ReadHead();
  while (back.head) {
    const auto item = reader.Next();
    if (!item || std::holds_alternative<JournalReader::Finished>(*item)) break;
    if (const auto* record = std::get_if<JournalRecord>(&*item))
      back.settings.push_back({reader.Path(), *record});
    if (const auto* end = std::get_if<JournalEnd>(&*item)) back.end = *end;
  }
  back.torn = reader.Torn();
  back.error = reader.Error();
  return back;
}

TEST(JournalFormat, HostileNamesComeBackByteForByteOneLineEach) {
  const std::vector<Setting> settings = Hostile();
  const std::string text = JournalText(settings, true);
  // The head's five lines, a line per record, the end: no name adds one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(5 + settings.size() + 1));
  const ReadBack back = Read(text);
  ASSERT_TRUE(back.head) << back.error;
  EXPECT_EQ(back.head->CommandLine, kHead.CommandLine);
  EXPECT_EQ(back.head->Folder, kHead.Folder);
  EXPECT_EQ(back.head->Tree, kHead.Tree);
  EXPECT_EQ(back.head->Start, kHead.Start);
  ASSERT_EQ(back.settings.size(), settings.size()) << back.error;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    EXPECT_EQ(back.settings[i].path, settings[i].path) << i;
    EXPECT_EQ(back.settings[i].record.Identity, settings[i].record.Identity) << i;
    EXPECT_EQ(back.settings[i].record.Old, settings[i].record.Old) << i;
    EXPECT_EQ(back.settings[i].record.New, settings[i].record.New) << i;
  }
  ASSERT_TRUE(back.end);
  EXPECT_EQ(back.end->Status, 1);
  EXPECT_FALSE(back.torn);
  EXPECT_EQ(back.error, "");
}

// A parent after its subdirectory costs a line of a fixed size, however
// long its path: the journal of a deep chain grows with its depth, not with
// its depth squared.
TEST(JournalFormat, ARecordCostsItsLastNamesNotItsWholePath) {
  std::vector<Setting> chain;
  std::string path = "top";
  for (int level = 0; level < 2000; ++level) path += "/level";
  for (; path.size() > 3; path.resize(path.rfind('/')))
    chain.push_back({path, {Id(1, 1, 1), {1, 0}, {2, 0}}});
  const std::string text = JournalText(chain, false);
  EXPECT_LT(text.size(), chain.size() * 120 + chain.front().path.size());
  const ReadBack back = Read(text);
  ASSERT_EQ(back.settings.size(), chain.size());
  EXPECT_EQ(back.settings.front().path, chain.front().path);
  EXPECT_EQ(back.settings.back().path, "top/level");
}

TEST(JournalFormat, EveryByteOfAFieldButTheSafeOnesIsEscaped) {
  const std::string field = EscapedField(AllBytes());
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte > 0x20 && byte != 0x7F) << static_cast<int>(byte);
  }
  EXPECT_EQ(FieldBytes(field), AllBytes());
  EXPECT_EQ(FieldBytes(EscapedField("")), "");
  for (const char* bad : {"", "%4", "%G0", "%4g", "a b", "a\tb"}) EXPECT_FALSE(FieldBytes(bad)) << bad;
  for (const char* text : {"", "1", "1.5", "1.1234567890", "1.-12345678", "x.000000000", "1.99999999x",
                           "1.1000000000", "+1.000000000", "99999999999999999999.000000000"}) {
    EXPECT_FALSE(InstantOfText(text)) << text;
  }
  for (const TInstant instant :
       {TInstant{0, 0}, TInstant{-1, 1}, TInstant{INT64_MIN, 999999999}, TInstant{INT64_MAX, 0}}) {
    EXPECT_EQ(InstantOfText(InstantText(instant)), instant);
  }
}

// A run killed while writing a record leaves it cut short: whatever the
// byte it stopped at, every record written whole comes back and the cut one
// counts for nothing.
TEST(JournalFormat, ATornLastLineIsPassedOverAtEveryByte) {
  const std::vector<Setting> settings = Hostile();
  const std::string whole = JournalText(settings, false);
  const std::size_t lastStart = whole.rfind('\n', whole.size() - 2) + 1;
  for (std::size_t cut = lastStart; cut < whole.size(); ++cut) {
    const ReadBack back = Read(whole.substr(0, cut));
    ASSERT_TRUE(back.head);
    EXPECT_EQ(back.settings.size(), settings.size() - 1) << cut;
    EXPECT_EQ(back.torn, cut > lastStart) << cut;
    EXPECT_EQ(back.error, "") << cut;
  }
}

TEST(JournalFormat, ALineOfNoJournalIsNamedByItsNumber) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string head = HeadLines(kHead);
  const std::string id = " 1 " + std::string(32, '0') + " 0.000000000 1.000000000 ";
  const Case cases[] = {
      {"", "line 0: not a velmaron journal"},
      {"velmaron-journal 2\n", "line 1: not a velmaron journal"},
      {"velmaron-journal 1\nfolder /\n", "line 2: no command line"},
      {head + "set" + id + "0 a\nset 1 2 3 4 x\n", "line 7: not a line of a journal"},
      {head + "set" + id + "0 a b\n", "line 6: not a line of a journal"},
      // More bytes kept than the path before has: no path at all.
      {head + "set" + id + "0 a\nset" + id + "2 b\n", "line 7: not a line of a journal"},
      {head + "set 1 0A 0.000000000 1.000000000 0 a\n", "line 6: not a line of a journal"},
      {head + "end 1.000000000\n", "line 6: not a line of a journal"},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.text).error, c.error) << c.text;
}

// After a failed write nothing more is written: no record follows one that
// is missing, and the failure stays.
TEST(JournalFormat, AFailedWriteFailsEveryLaterOne) {
  std::string text;
  JournalWriter writer(std::make_unique<TextFile>(text, 2));
  EXPECT_EQ(writer.Begin(kHead), 0u);
  EXPECT_EQ(writer.Record("top/a", {}), 0u);
  EXPECT_EQ(writer.Record("top/b", {}), 28u);
  EXPECT_EQ(writer.Record("top", {}), 28u);
  EXPECT_EQ(writer.Finish({}), 28u);
  EXPECT_EQ(Read(text).settings.size(), 1u);
}

TEST(JournalFormat, SummaryCountsSettingsAndTheEnd) {
  std::istringstream ended(JournalText(Hostile(), true));
  const JournalSummary run = SummaryOf(ended);
  EXPECT_EQ(run.Settings, Hostile().size());
  ASSERT_TRUE(run.End);
  EXPECT_EQ(run.End->Status, 1);
  std::istringstream killed(JournalText(Hostile(), false) + "set 1 2");
  const JournalSummary cut = SummaryOf(killed);
  EXPECT_EQ(cut.Settings, Hostile().size());
  EXPECT_FALSE(cut.End);
  EXPECT_EQ(cut.Error, "");
  EXPECT_EQ(UtcText(TInstant{1700000000, 5}), "2023-11-14T22:13:20Z");
}

}  // namespace
}  // namespace velmaron
