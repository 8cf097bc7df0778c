/*
 * Tests the writing of moments: by picture, in the default form, and as the usage screen's hint,
 * and then that the parse reads the default form back. Pictures are written under settings built
 * by WritingSettings, with fixed separators and AM/PM markers. The default form is expected to
 * leave out the time when hours, minutes and seconds are all zero. A seeded random run then
 * formats 2000 moments under each of five settings and parses every text back, expecting the
 * moment cut to whole seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "front/usage_screen.h"
#include "support/dates.h"
#include "support/format_settings.h"
#include "timetext/date_format.h"
#include "timetext/date_parse.h"

namespace velmaron {
namespace {

using testing::Moment;
using testing::StampOf;

// The numeric settings with a clock and the markers written in capitals.
TFormatSettings WritingSettings(const char* dateSeparator, const char* shortDateFormat,
                                const char* longTimeFormat, const char* timeSeparator = ":") {
  // NumericSettings supplies the separators and the short date format; the long time format and
  // the markers are laid on top.
  TFormatSettings s = testing::NumericSettings(dateSeparator, shortDateFormat, timeSeparator);
  s.LongTimeFormat = longTimeFormat;
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  return s;
}

// A Sunday, early in the morning, with every field distinct.
const Moment Sunday{2008, 11, 2, 3, 4, 5, 6};
// Hour 13 shows the change to 1 PM under AMPM, against 13 without it.
const Moment Afternoon{2008, 11, 12, 13, 44, 55, 0};
// Midnight and noon both write hour 12 under AMPM; only the marker tells them apart.
const Moment Midnight{2008, 11, 12, 0, 0, 0, 0};
const Moment Noon{2008, 11, 12, 12, 0, 0, 0};
// Year 5 shows the padding: yy writes 05, and yyy and yyyyy write 0005.
const Moment EarlyYear{5, 3, 7, 0, 0, 0, 0};

TEST(FormatPicture, FieldsOfThePicture) {
  struct Case {
    const char* Picture;
    Moment At;
    const char* Expected;
  };
  const Case cases[] = {
      {"d/m/yy", Sunday, "2.11.08"},
      {"dd/mm/yyyy", Sunday, "02.11.2008"},
      {"DD/MM/YYYY", Sunday, "02.11.2008"},
      {"y yy yyy yyyyy", EarlyYear, "05 05 0005 0005"},
      {"mmm mmmm mmmmmm", Sunday, "Nov November November"},
      {"ddd dddd dddddd", Sunday, "Sun Sunday Sunday"},
      // Runs break where the case changes: two one-letter day fields.
      {"Dd", Sunday, "22"},
      {"h:m:s", Sunday, "3:4:5"},
      {"hh:mm:ss", Sunday, "03:04:05"},
      {"HH:MM:SS", Sunday, "03:04:05"},
      {"hh:nn n", Sunday, "03:04 4"},
      // m after an hour is minutes, also with other characters between, but
      // not once another field came after the hour.
      {"h-m", Sunday, "3-4"},
      {"hh mm dd mm", Sunday, "03 04 02 11"},
      {"mm/dd hh:mm", Sunday, "11.02 03:04"},
      {"h:mm AMPM", Afternoon, "1:44 PM"},
      {"AMPM hh:mm", Afternoon, "PM 01:44"},
      {"hh:mm ampm", Sunday, "03:04 AM"},
      {"h AMPM", Midnight, "12 AM"},
      {"h AMPM", Noon, "12 PM"},
      {"h:mm", Afternoon, "13:44"},
      {"h \"AMPM\"", Afternoon, "13 AMPM"},
      {"'dd' \"mm\" dd", Sunday, "dd mm 02"},
      {"\"it's\" d", Sunday, "it's 2"},
      {"d 'ab", Sunday, "2 ab"},
      {"x z, d", Sunday, "x z, 2"},
  };
  // Empty short date and long time formats leave only the picture under test to shape the text; a
  // '/' in a picture writes the '.' date separator.
  const TFormatSettings settings = WritingSettings(".", "", "");
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPicture(c.Picture, StampOf(c.At), settings), c.Expected) << c.Picture;
  }
}

TEST(FormatPicture, SeparatorFieldsTakeTheSettings) {
  const TStamp at = StampOf(Sunday);
  // The '/' and ':' fields write whatever the settings hold, including nothing.
  EXPECT_EQ(FormatPicture("dd/mm/yyyy hh:nn", at, WritingSettings("", "", "", ".")), "02112008 03.04");
  EXPECT_EQ(FormatPicture("dd/mm/yyyy hh:nn", at, WritingSettings("-", "", "", "")), "02-11-2008 0304");
}

TEST(FormatDefault, TimeOnlyWhenHoursMinutesOrSecondsAreSet) {
  struct Case {
    Moment At;
    const char* Expected;
  };
  const Case cases[] = {
      {Midnight, "12.11.2008"},
      {{2008, 11, 12, 0, 0, 0, 999}, "12.11.2008"},
      {{2008, 11, 12, 0, 0, 1, 0}, "12.11.2008 00:00:01"},
      {Afternoon, "12.11.2008 13:44:55"},
  };
  // The 999 ms case writes no time, so milliseconds alone do not bring it in.
  const TFormatSettings settings = WritingSettings(".", "dd/mm/yyyy", "hh:mm:ss");
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDefault(StampOf(c.At), settings), c.Expected) << c.Expected;
  }
}

// The usage screen's hint: the default form of its sample moment with the
// numbers named by letter codes.
TEST(FormatDefault, UsageHintOfTheSettings) {
  struct Case {
    TFormatSettings Settings;
    const char* Sample;
    const char* Hint;
  };
  const Case cases[] = {
      {WritingSettings(".", "dd/mm/yyyy", "hh:mm:ss"), "12.11.3333 13:44:55", "DD.MM.YYYY HH:NN:SS"},
      {WritingSettings("-", "yyyy/mm/dd", "hh:mm:ss"), "3333-11-12 13:44:55", "YYYY-MM-DD HH:NN:SS"},
      {WritingSettings("/", "mm/dd/yyyy", "h:mm:ss AMPM"), "11/12/3333 1:44:55 PM", "MM/DD/YYYY 1:NN:SS PM"},
      {WritingSettings(".", "dd/mm/yy", "hh:mm:ss"), "12.11.33 13:44:55", "DD.MM.33 HH:NN:SS"},
      {WritingSettings("-", "dd/mmm/yyyy", "hh:mm:ss"), "12-Nov-3333 13:44:55", "DD-Nov-YYYY HH:NN:SS"},
  };
  // Day 12, month 11 and hour 13 differ, so each hint shows which field stood where; a two-digit
  // year stays 33 and a month name stays Nov.
  const TStamp sample = StampOf({3333, 11, 12, 13, 44, 55, 0});
  for (const Case& c : cases) {
    const std::string text = FormatDefault(sample, c.Settings);
    EXPECT_EQ(text, c.Sample);
    EXPECT_EQ(FormatHint(c.Settings), c.Hint);
  }
}

// What the default form writes, the parse reads back to the second.
TEST(FormatDefault, ParseReadsItBackToTheSecond) {
  TFormatSettings dayFirst = WritingSettings(".", "dd/mm/yyyy", "hh:mm:ss");
  TFormatSettings monthFirstSuffix = WritingSettings("/", "m/d/yyyy", "h:mm:ss AMPM");
  TFormatSettings yearFirst = WritingSettings("-", "yyyy/mm/dd", "hh:mm:ss", ".");
  // The decimal separator is a comma beside a '.' time separator, so the two characters differ.
  yearFirst.DecimalSeparator = ",";
  TFormatSettings prefixMarker = WritingSettings(".", "d/m/yyyy", "AMPM hh:mm:ss");
  // Multi-letter markers ending in a dot, written before the time.
  prefixMarker.TimeAMString = "vorm.";
  prefixMarker.TimePMString = "nachm.";
  // A blank as the date separator, the same character that parts the date from the time.
  TFormatSettings blankDate = WritingSettings(" ", "dd/mm/yyyy", "h:mm:ss");
  const TFormatSettings all[] = {dayFirst, monthFirstSuffix, yearFirst, prefixMarker, blankDate};

  // A fixed seed gives the same 2000 moments on every run, so a failure repeats.
  std::mt19937_64 random(20081112);
  // uniform_real_distribution draws from a half-open range, so moments run from 1 January of year
  // 1 up to just under MaxStamp + 1.
  std::uniform_real_distribution<double> anyMoment(EncodeDate(1, 1, 1), MaxStamp + 1);
  for (const TFormatSettings& settings : all) {
    for (int i = 0; i < 2000; ++i) {
      // Whole days now and then, which are written without a time.
      double moment = anyMoment(random);
      // Every tenth moment is floored to midnight, so it is written without a time and the parse
      // must read a bare date.
      if (i % 10 == 0) moment = std::floor(moment);
      // The expected value is rebuilt from the decoded fields with milliseconds set to 0, because
      // the default form writes whole seconds; e.g. 13:44:55.6 should read back as 13:44:55.
      const TStampFields f = DecodeStamp(moment);
      const TStamp expected =
          CombineDateTime(EncodeDate(f.Year, f.Month, f.Day), EncodeTime(f.Hour, f.Minute, f.Second, 0));
      const std::string text = FormatDefault(moment, settings);
      TStamp parsed = 0;
      // All five short date formats use yyyy and write the year in full (year 5 as 0005), so no
      // year reaches the parse in short form.
      ASSERT_NO_THROW(parsed = ParseStamp(text, settings, 2026)) << text;
      // ASSERT stops at the first mismatch, instead of piling up reports across 10000 moments.
      ASSERT_EQ(parsed, expected) << text << " with " << settings.ShortDateFormat;
    }
  }
}

}  // namespace
}  // namespace velmaron
