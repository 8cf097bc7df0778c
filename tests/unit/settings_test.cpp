#include "timetext/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "timetext/date_format.h"
#include "timetext/date_parse.h"

namespace velmaron {
namespace {

TEST(BuildLongTimeFormat, MarkerOnlyOnTheTwelveHourClock) {
  struct Case {
    bool LeadingZero, TwelveHour, MarkerFirst;
    const char* Expected;
  };
  const Case cases[] = {
      {true, false, false, "hh:mm:ss"},     {false, false, false, "h:mm:ss"},
      {true, false, true, "hh:mm:ss"},      {false, true, false, "h:mm:ss AMPM"},
      {true, true, false, "hh:mm:ss AMPM"}, {false, true, true, "AMPM h:mm:ss"},
      {true, true, true, "AMPM hh:mm:ss"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildLongTimeFormat(c.LeadingZero, c.TwelveHour, c.MarkerFirst), c.Expected)
        << c.LeadingZero << c.TwelveHour << c.MarkerFirst;
  }
}

TEST(SeparatorOrDefault, OneByteStaysEmptyMeansNoneElseFallback) {
  struct Case {
    const char* Value;
    const char* Expected;
  };
  const Case cases[] = {
      {".", "."},     {",", ","},  {"", ""},
      {nullptr, "/"}, {"::", "/"}, {"\xd9\xab", "/"},  // the Arabic decimal separator, two bytes in UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeparatorOrDefault(c.Value, "/"), c.Expected) << (c.Value ? c.Value : "(null)");
  }
}

TEST(DateSeparatorAsShown, AMarkOfAnyLengthStaysWithoutTheBlanksAroundIt) {
  struct Case {
    const char* Value;
    const char* Expected;
  };
  const Case cases[] = {
      {".", "."}, {". ", "."}, {" - ", "-"},   {"", ""},
      {" ", " "}, {"  ", " "}, {nullptr, "/"}, {"å¹´", "å¹´"},  // a mark of three bytes in UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateSeparatorAsShown(c.Value, "/"), c.Expected) << (c.Value ? c.Value : "(null)");
  }
}

// ar_SA on Windows: the picture holds the whole separator, a right-to-left
// mark and "/"; the usage screen shows one mark per separator, and reads it.
TEST(PictureWithPlainSeparators, TheMarkShowsOnceAndReadsBack) {
  const std::string rlm = "\xE2\x80\x8F";
  struct Case {
    std::string Picture;
    std::string Separator;
    std::string Expected;
  };
  const Case cases[] = {
      {"d" + rlm + "/M" + rlm + "/yyyy", rlm + "/", "d/M/yyyy"},
      {"dd'" + rlm + "/'MM" + rlm + "/yyyy", rlm + "/", "dd'" + rlm + "/'MM/yyyy"},  // quoted text stays
      {"yyyy. MM. dd.", ".", "yyyy. MM. dd."},  // a separator without "/" leaves the picture alone
      {"dd/MM/yyyy", "/", "dd/MM/yyyy"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PictureWithPlainSeparators(c.Picture, c.Separator), c.Expected) << c.Picture;

  TFormatSettings arabic;
  arabic.DateSeparator = DateSeparatorAsShown((rlm + "/").c_str(), "/");
  arabic.ShortDateFormat = PictureWithPlainSeparators("d" + rlm + "/M" + rlm + "/yyyy", arabic.DateSeparator);
  arabic.LongTimeFormat = BuildLongTimeFormat(true, false, false);
  const TStamp moment = CombineDateTime(EncodeDate(2008, 11, 12), EncodeTime(13, 44, 55, 0));
  const std::string shown = FormatDefault(moment, arabic);
  EXPECT_EQ(shown, "12" + rlm + "/11" + rlm + "/2008 13:44:55");
  EXPECT_EQ(ParseStamp(shown, arabic, 2026), moment) << shown;
}

// ko_KR on Windows: the usage screen shows the locale's own "yyyy. MM. dd.",
// and what it shows must read.
TEST(DateSeparatorAsShown, KoreanDatesReadAsTheUsageScreenShowsThem) {
  TFormatSettings korean;
  korean.DateSeparator = DateSeparatorAsShown(". ", "/");
  korean.ShortDateFormat = "yyyy. MM. dd.";
  korean.LongTimeFormat = BuildLongTimeFormat(false, true, true);
  korean.TimeAMString = "AM";
  korean.TimePMString = "PM";
  const TStamp moment = CombineDateTime(EncodeDate(2008, 11, 12), EncodeTime(13, 44, 55, 0));
  const std::string shown = FormatDefault(moment, korean);
  EXPECT_EQ(shown, "2008. 11. 12. PM 1:44:55");
  for (const std::string& text :
       {shown, std::string("2008. 11. 12 PM 1:44:55"), std::string("2008.11.12. PM 1:44:55")}) {
    EXPECT_EQ(ParseStamp(text, korean, 2026), moment) << text;
  }
}

}  // namespace
}  // namespace velmaron
