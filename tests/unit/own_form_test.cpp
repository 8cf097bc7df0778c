// The locale's own way of writing a moment, read field by field: names in any
// case and form, its own digits, words between fields, zone and offset; a
// text whose fields contradict each other or fit two moments is refused.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "support/dates.h"
#include "timetext/date_parse.h"

namespace velmaron {
namespace {

using testing::Moment;
using testing::StampOf;

constexpr int CurrentYear = 2026;

TFormatSettings OwnForm(const char* date, const char* time) {
  TFormatSettings s;
  s.OwnDateFormat = date;
  s.OwnTimeFormat = time;
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  s.ZoneNames = {"CET", "CEST"};
  return s;
}

// Digits as lzh_TW writes them: 〇 to 九, 十 and 廿 for the tens.
std::vector<std::string> ChineseDigits() {
  const char* const units[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  std::vector<std::string> digits;
  for (int i = 0; i < 100; ++i) {
    std::string tens = i < 10        ? ""
                       : i / 10 == 1 ? "十"
                       : i / 10 == 2 ? "廿"
                                     : std::string(units[i / 10]) + "十";
    digits.push_back(i < 10 ? units[i] : tens + (i % 10 != 0 ? units[i % 10] : ""));
  }
  return digits;
}

struct Case {
  const char* Text;
  TFormatSettings Settings;
  Moment Expected;
};

class OwnFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "C.UTF-8 is not installed";
  }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
};

TEST_F(OwnFormTest, NamesWordsOwnDigitsAndZonesReadAsTheMoment) {
  TFormatSettings russian = OwnForm("%d %B %Y", "%H:%M:%S");
  russian.LongMonthNames[10] = "ноября";
  russian.AltMonthNames[10] = "ноябрь";
  TFormatSettings chinese = OwnForm("%OC%Oy年%B%Od日", "%OH時%OM分%OS秒");
  chinese.LongMonthNames[10] = "十一月";
  chinese.AltDigits = ChineseDigits();
  TFormatSettings basque = OwnForm("%a, %Y.eko %bren %da", "%H:%M:%S");
  basque.ShortDayNames[3] = "az.";
  basque.ShortMonthNames[10] = "aza";
  const Case cases[] = {
      {.Text = "Wed 12 Nov 2008 01:44:55 PM CET",
       .Settings = OwnForm("%a %d %b %Y", "%I:%M:%S %p %Z"),
       .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "wednesday 12 NOVEMBER 2008 01:44:55 p.m. cest",
       .Settings = OwnForm("%A %d %B %Y", "%I:%M:%S %p %Z"),
       .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "CET 01:44:55 AM",
       .Settings = OwnForm("%d %b, %Y", "%Z %I:%M:%S %p"),
       .Expected = {.Hour = 1, .Minute = 44, .Second = 55}},
      {.Text = "12 НОЯБРЯ 2008 13:44:55", .Settings = russian, .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "12 ноябрь 2008", .Settings = russian, .Expected = {2008, 11, 12}},
      {.Text = "2008年11月12日 13時44分55秒",
       .Settings = OwnForm("%Y年%m月%d日", "%H時%M分%S秒"),
       .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "12/11-2008 13:44:55",
       .Settings = OwnForm("%d/%m-%Y", "%H:%M:%S"),
       .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "廿八年十一月十二日 十三時四十四分五十五秒",
       .Settings = chinese,
       .Expected = {2008, 11, 12, 13, 44, 55}},
      {.Text = "廿廿年十一月十二日", .Settings = chinese, .Expected = {2020, 11, 12}},
      {.Text = "az., 2008.eko azaren 12a", .Settings = basque, .Expected = {2008, 11, 12}},
  };
  for (const Case& c : cases) {
    const TStamp expected = StampOf(c.Expected);
    StampReading reading;
    ASSERT_NO_THROW(reading = ReadStamp(c.Text, c.Settings, CurrentYear)) << c.Text;
    EXPECT_EQ(reading.Moment, expected) << c.Text;
    EXPECT_FALSE(reading.OffsetMinutes) << c.Text;
  }
}

TEST_F(OwnFormTest, AnOffsetTheLocaleWritesIsReported) {
  const TFormatSettings norwegian = OwnForm("%d. %b %Y", "kl. %H.%M %z");
  const StampReading reading = ReadStamp("12. Nov 2008 kl. 13.44 +0100", norwegian, CurrentYear);
  EXPECT_EQ(reading.Moment, CombineDateTime(EncodeDate(2008, 11, 12), EncodeTime(13, 44, 0, 0)));
  EXPECT_EQ(reading.OffsetMinutes, 60);
  EXPECT_EQ(ReadStamp("12. Nov 2008 kl. 13.44 -0330", norwegian, CurrentYear).OffsetMinutes, -210);
  // A caller that cannot convert an instant must not get the local reading.
  EXPECT_THROW(ParseStamp("12. Nov 2008 kl. 13.44 +0100", norwegian, CurrentYear), EConvertError);
}

// date '+%x %X %Z' adds a zone to the locale's own text, and date and date
// +%c write one inside it: each is reported for the caller to weigh.
TEST_F(OwnFormTest, TheZoneAfterOrWithinTheTimeIsReported) {
  TFormatSettings dateCommand = OwnForm("%d/%m-%Y", "%H:%M:%S");
  dateCommand.OwnMomentFormats = {"%a %b %e %H:%M:%S %Z %Y"};
  const struct {
    const char* Text;
    TFormatSettings Settings;
    std::optional<int> Offset;
    const char* Zone;
  } cases[] = {
      {"12. Nov 2008 kl. 13.44 +0100 CET", OwnForm("%d. %b %Y", "kl. %H.%M %z"), 60, "CET"},
      {"Wed 12 Nov 2008 01:44:55 PM cest", OwnForm("%a %d %b %Y", "%I:%M:%S %p"), std::nullopt, "CEST"},
      {"12/11-2008 13:44:55 UTC", dateCommand, 0, ""},
      {"Wed Nov 12 13:44:55 CET 2008", dateCommand, std::nullopt, "CET"},
      {"Sun Nov  2 13:44:55 CET 2008", dateCommand, std::nullopt, "CET"},
  };
  for (const auto& c : cases) {
    StampReading reading;
    ASSERT_NO_THROW(reading = ReadStamp(c.Text, c.Settings, CurrentYear)) << c.Text;
    EXPECT_EQ(reading.OffsetMinutes, c.Offset) << c.Text;
    EXPECT_EQ(reading.ZoneName, c.Zone) << c.Text;
  }
  EXPECT_EQ(ReadStamp("Wed Nov 12 13:44:55 CET 2008", dateCommand, CurrentYear).Moment,
            StampOf({2008, 11, 12, 13, 44, 55}));
  // Two zones that disagree name no one instant; a zone after a date alone is no time's.
  const TFormatSettings norwegian = OwnForm("%d. %b %Y", "kl. %H.%M %z");
  const TFormatSettings english = OwnForm("%a %d %b %Y", "%I:%M:%S %p");
  const std::pair<const char*, const TFormatSettings*> refused[] = {
      {"12. Nov 2008 kl. 13.44 +0100 +0200", &norwegian},
      {"Wed 12 Nov 2008 01:44:55 PM CET CEST", &english},
      {"Wed Nov 12 13:44:55 CET 2008 CEST", &dateCommand},
      {"12/11-2008 CET", &dateCommand},
  };
  for (const auto& [text, settings] : refused) {
    EXPECT_THROW(ReadStamp(text, *settings, CurrentYear), EConvertError) << text;
  }
}

TEST_F(OwnFormTest, ContradictionsAndTwoReadingsAreRefused) {
  const TFormatSettings english = OwnForm("%a %d %b %Y", "%I:%M:%S %p %Z");
  const char* const refused[] = {
      "Thu 12 Nov 2008 01:44:55 PM CET",  // 12 November 2008 was a Wednesday
      "Wed 12 Nov 2008 01:44:55 PM PST",  // not a name of the local zone
      "Wed 12 Nov 2008 01:44:55 CET",     // the half of the day is missing
      "Wed 12 Nov 2008 01:44:55 PM CET x", "Wed 12 Nov 2008 13:44:55 PM CET",
  };
  for (const char* text : refused) EXPECT_THROW(ReadStamp(text, english, CurrentYear), EConvertError) << text;
  // 1 December or 11 February: nothing between the numbers tells.
  EXPECT_THROW(ReadStamp("11208", OwnForm("%d%m%y", ""), CurrentYear), EConvertError);
}

}  // namespace
}  // namespace velmaron
