/*
 * Tests ParseStamp, which turns text into a stamp using format settings and a current year. Each
 * test builds a table of cases. Accepted cases must parse without throwing and equal StampOf of
 * the expected moment. Rejected cases must throw EConvertError. Settings start from
 * NumericSettings; WithMarkers copies the day-first settings and swaps in the two markers. Tests
 * that need case folding outside ASCII switch the process locale to UTF-8, skip when it is
 * missing, and restore the saved locale at the end.
 */
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <string>

#include "support/dates.h"
#include "support/format_settings.h"
#include "timetext/date_format.h"
#include "timetext/date_parse.h"

namespace velmaron {
namespace {

// Passed as the third argument of every ParseStamp call. It places one- and two-digit years in a
// window, for example "12.11.75" falls in [1976, 2075] and becomes 2075. It also supplies the year
// when only day and month are given.
constexpr int CurrentYear = 2026;

using testing::Moment;
using testing::NumericSettings;
using testing::StampOf;

// Date separator "." and a day-first picture; the time separator is left to NumericSettings, and
// the cases below read ":" with it.
const TFormatSettings DayFirst = NumericSettings(".", "dd.mm.yyyy");

// Day-first settings whose morning and afternoon markers are am and pm.
TFormatSettings WithMarkers(const char* am, const char* pm) {
  // A copy, so the shared DayFirst settings keep their own markers for the other tests.
  TFormatSettings s = DayFirst;
  s.TimeAMString = am;
  s.TimePMString = pm;
  return s;
}

// One row of a table: the text, the settings it is read with, and the moment it must produce.
struct AcceptedCase {
  const char* Text;
  TFormatSettings Settings;
  // Fields left out of the braces stay zero, and a zero year, month and day is how a time-alone
  // stamp is expected.
  Moment Expected;
};

void ExpectAccepted(const AcceptedCase& c) {
  // ASSERT_NO_THROW returns from this helper only, so one throwing case skips its comparison but
  // the loop goes on to the next case.
  TStamp parsed = 0;
  ASSERT_NO_THROW(parsed = ParseStamp(c.Text, c.Settings, CurrentYear)) << '"' << c.Text << '"';
  // The picture is printed so that a failing row can be told apart from others with the same text.
  EXPECT_EQ(parsed, StampOf(c.Expected)) << '"' << c.Text << "\" with " << c.Settings.ShortDateFormat;
}

struct RejectedCase {
  const char* Text;
  TFormatSettings Settings;
};

void ExpectRejected(const RejectedCase& c) {
  // Only EConvertError passes; any other exception, or none, fails the case.
  EXPECT_THROW(ParseStamp(c.Text, c.Settings, CurrentYear), EConvertError)
      << '"' << c.Text << "\" with " << c.Settings.ShortDateFormat;
}

// Blanks may pad every number and separator, leading zeros are dropped, and one trailing date
// separator is allowed.
TEST(ParseStamp, DateTimeAndTimeAloneForms) {
  const AcceptedCase cases[] = {
      {"12.11.2008", DayFirst, {2008, 11, 12}},
      {"12.11.2008 13:44", DayFirst, {2008, 11, 12, 13, 44}},
      {"12.11.2008 13:44:55", DayFirst, {2008, 11, 12, 13, 44, 55}},
      {"12.11.2008 13:44:55.5", DayFirst, {2008, 11, 12, 13, 44, 55, 5}},
      {"12.11.2008 13:44:55.999", DayFirst, {2008, 11, 12, 13, 44, 55, 999}},
      {"12.11.2008 23:59:59.999", DayFirst, {2008, 11, 12, 23, 59, 59, 999}},
      // The time stops at the hour when no time separator follows.
      {"12.11.2008 13.44", DayFirst, {2008, 11, 12, 13}},
      {"  12 . 11 . 2008   13 : 44 : 55 . 5  ", DayFirst, {2008, 11, 12, 13, 44, 55, 5}},
      {"12.11.2008   ", DayFirst, {2008, 11, 12}},
      {"12.11.2008.", DayFirst, {2008, 11, 12}},
      {"12.11.2008. 13:44", DayFirst, {2008, 11, 12, 13, 44}},
      {"012.0011.02008", DayFirst, {2008, 11, 12}},
      {"29.02.2008", DayFirst, {2008, 2, 29}},
      {"31.12.9999 23:59:59.999", DayFirst, {9999, 12, 31, 23, 59, 59, 999}},
      {"1.1.0001", DayFirst, {1, 1, 1}},
      {"13:44", DayFirst, {0, 0, 0, 13, 44}},
      {"13:44:55.25", DayFirst, {0, 0, 0, 13, 44, 55, 25}},
      {" 13:44  ", DayFirst, {0, 0, 0, 13, 44}},
      {"13", DayFirst, {0, 0, 0, 13}},
      {"0:00", DayFirst, {0, 0, 0, 0}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
}

// A tab never counts as a blank, and a separator with nothing after it is refused.
TEST(ParseStamp, RejectsEverythingElse) {
  const RejectedCase cases[] = {
      {"", DayFirst},
      {"   ", DayFirst},
      {"12345", DayFirst},  // read as 1234 and 5: no date, no hour
      {"12.11.2008\t13:44", DayFirst},
      {"\t13:44", DayFirst},
      {"13:44\t", DayFirst},
      {"12.11.2008 xyz", DayFirst},
      {"12.11.2008..", DayFirst},
      {"13:44 xyz", DayFirst},
      {"xyz 13:44", DayFirst},
      {"12.11.2008 13:", DayFirst},
      {"12.11.2008 13:44:", DayFirst},
      {"12.11.2008 13:44:55.", DayFirst},
      {"12:", DayFirst},
      {"12.11.2008 13:44:55.-1", DayFirst},  // a fraction of any length is cut, but this is none
      {"-12.11.2008", DayFirst},
  };
  for (const RejectedCase& c : cases) ExpectRejected(c);
}

// 1900 is no leap year because it is divisible by 100 but not by 400. The two-number "30.02" is
// checked in February of CurrentYear.
TEST(ParseStamp, ImpossibleDatesAndTimes) {
  const RejectedCase cases[] = {
      {"31.02.2008", DayFirst},
      {"29.02.2009", DayFirst},
      {"29.02.1900", DayFirst},
      {"31.11.2008", DayFirst},
      {"0.11.2008", DayFirst},
      {"12.0.2008", DayFirst},
      {"12.13.2008", DayFirst},
      {"12.11.0000", DayFirst},
      {"12.11.000", DayFirst},
      {"30.02", DayFirst},
      {"12.11.2008 24:00", DayFirst},
      {"12.11.2008 23:60", DayFirst},
      {"12.11.2008 23:59:60", DayFirst},
      {"24:00", DayFirst},
      {"23:60", DayFirst},
      {"23:59:60", DayFirst},
  };
  for (const RejectedCase& c : cases) ExpectRejected(c);
}

// One- and two-digit years fall within [CurrentYear - 50, CurrentYear + 49].
TEST(ParseStamp, YearWindowForShortYears) {
  // With 2026 the window is [1976, 2075], so 76 gives 1976 and 75 gives 2075. Three or more digits
  // are taken as written, so "075" is year 75.
  const AcceptedCase cases[] = {
      {"12.11.76", DayFirst, {1976, 11, 12}}, {"12.11.75", DayFirst, {2075, 11, 12}},
      {"12.11.08", DayFirst, {2008, 11, 12}}, {"12.11.8", DayFirst, {2008, 11, 12}},
      {"12.11.0", DayFirst, {2000, 11, 12}},  {"12.11.99", DayFirst, {1999, 11, 12}},
      {"12.11.26", DayFirst, {2026, 11, 12}}, {"12.11.075", DayFirst, {75, 11, 12}},
      {"12.11.0008", DayFirst, {8, 11, 12}},  {"12.11.976", DayFirst, {976, 11, 12}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // With 2000 as the current year the window is [1950, 2049]: 49 gives 2049 and 50 gives 1950.
  EXPECT_EQ(ParseStamp("1.1.49", DayFirst, 2000), EncodeDate(2049, 1, 1));
  EXPECT_EQ(ParseStamp("1.1.50", DayFirst, 2000), EncodeDate(1950, 1, 1));
}

// Case does not matter in the picture, and an empty picture reads month first. Quoted text such as
// 'Day' is skipped when looking for the letters. The picture's own "/" is ignored; the numbers are
// split on the settings' separator.
TEST(ParseStamp, OrderOfNumbersFollowsTheFirstDateLetter) {
  const TFormatSettings monthFirst = NumericSettings(".", "mm.dd.yyyy");
  const TFormatSettings yearFirst = NumericSettings("-", "yyyy/mm/dd");
  const AcceptedCase cases[] = {
      {"12.11.2008 13.44", monthFirst, {2008, 12, 11, 13}},
      {"12.11.2008", NumericSettings(".", "DD.MM.YYYY"), {2008, 11, 12}},
      {"12.11.2008", NumericSettings(".", "M.d.yy"), {2008, 12, 11}},
      {"12.11.2008", NumericSettings(".", ""), {2008, 12, 11}},
      {"12.11.2008", NumericSettings(".", "dddd d/m/yyyy"), {2008, 11, 12}},
      {"2008-11-12", yearFirst, {2008, 11, 12}},
      {"08-11-12", yearFirst, {2008, 11, 12}},
      {"2008-11-12", NumericSettings("-", "ee/m/d"), {2008, 11, 12}},
      {"2008-11-12", NumericSettings("-", "'Day' yyyy/mm/dd"), {2008, 11, 12}},
      // Two numbers are day and month of the current year.
      {"12.11", DayFirst, {CurrentYear, 11, 12}},
      {"12.11.", DayFirst, {CurrentYear, 11, 12}},
      {"12.11 13:44", DayFirst, {CurrentYear, 11, 12, 13, 44}},
      {"12.11", monthFirst, {CurrentYear, 12, 11}},
      {"11-12", yearFirst, {CurrentYear, 11, 12}},
      // A picture that names the day before the month after the year.
      {"2007.04.03", NumericSettings(".", "yyyy/dd/mm"), {2007, 3, 4}},
      {"07.04.03", NumericSettings(".", "yy/dd/mm"), {2007, 3, 4}},
      {"04.03", NumericSettings(".", "yyyy/dd/mm"), {CurrentYear, 3, 4}},
      // Any order the picture names in full.
      {"11.2008.12", NumericSettings(".", "mm/yyyy/dd"), {2008, 11, 12}},
      {"12.2008.11", NumericSettings(".", "d/yy/m"), {2008, 11, 12}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // Two numbers take CurrentYear, and 2026 has no 29 February.
  ExpectRejected({"29.02", DayFirst});  // 2026 is no leap year
  // In yyyy/dd/mm the last number 13 is the month, which does not exist.
  ExpectRejected({"2007.03.13", NumericSettings(".", "yyyy/dd/mm")});
}

// Years written in an era that starts 543 years before the calendar's.
TEST(ParseStamp, YearsOfAnEraAreReadInThatEra) {
  TFormatSettings buddhist = NumericSettings("/", "dd/mm/yyyy");
  // Read years have the offset taken off: 2551 - 543 = 2008. The short year 51 also comes out as
  // 2008, through 2551.
  buddhist.EraYearOffset = 543;
  const AcceptedCase cases[] = {
      {"12/11/2551", buddhist, {2008, 11, 12}},
      {"12/11/51", buddhist, {2008, 11, 12}},
      {"12/11/2551 13:44", buddhist, {2008, 11, 12, 13, 44}},
      {"1/1/544", buddhist, {1, 1, 1}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // 543 - 543 is year 0, which does not exist.
  ExpectRejected({"1/1/543", buddhist});
  // Formatting with the same settings writes the era year back and gives a twelve-hour time with a
  // marker.
  EXPECT_EQ(FormatDefault(StampOf({2008, 11, 12, 13, 44, 55}), buddhist), "12/11/2551 1:44:55 pm");
}

TEST(ParseStamp, MarkersBeforeOrAfterTheTime) {
  const TFormatSettings german = WithMarkers("vorm.", "nachm.");
  // Even with empty markers, "PM" is still read, as the English marker.
  const TFormatSettings noMarkers = WithMarkers("", "");
  const AcceptedCase cases[] = {
      {"PM 1:30", DayFirst, {0, 0, 0, 13, 30}},
      {"1:30 pm", DayFirst, {0, 0, 0, 13, 30}},
      {"1:30pm", DayFirst, {0, 0, 0, 13, 30}},
      {"pM 1", DayFirst, {0, 0, 0, 13}},
      {"12:00 AM", DayFirst, {0, 0, 0, 0}},
      {"AM 12:30", DayFirst, {0, 0, 0, 0, 30}},
      {"12:00 PM", DayFirst, {0, 0, 0, 12}},
      {"11:59:59 PM", DayFirst, {0, 0, 0, 23, 59, 59}},
      {"1:30 am", DayFirst, {0, 0, 0, 1, 30}},
      {"12.11.2008 1:30 PM", DayFirst, {2008, 11, 12, 13, 30}},
      {"12.11.2008 PM 1:30", DayFirst, {2008, 11, 12, 13, 30}},
      {"1:30 nachm.", german, {0, 0, 0, 13, 30}},
      {"NACHM. 1:30", german, {0, 0, 0, 13, 30}},
      {"1:30 vorm.", german, {0, 0, 0, 1, 30}},
      {"1:30 nachm", german, {0, 0, 0, 13, 30}},
      {"1:30 PM", german, {0, 0, 0, 13, 30}},
      {"1:30 PM", noMarkers, {0, 0, 0, 13, 30}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // A marker needs an hour from 1 to 12, may appear only once, and must be spelled out in full.
  const RejectedCase rejected[] = {
      {"13:00 PM", DayFirst},
      {"0:30 AM", DayFirst},
      {"PM 0:30", DayFirst},
      {"PM 1:30 PM", DayFirst},
      {"1:30 p", DayFirst},
      {"PM", DayFirst},
      {"1:30 nach", german},
      {"12.11.2008 13:00 PM", DayFirst},
      {"12.11.2008 AM 1:30 PM", DayFirst},
  };
  for (const RejectedCase& c : rejected) ExpectRejected(c);

  // The locale's own text between the time and the marker, and markers in
  // other alphabets, compared without regard to case where the locale is set.
  TFormatSettings dotted = WithMarkers("PD", "MD");
  // The text between the time and the marker; a plain blank, or the separator followed by a blank,
  // is also accepted.
  dotted.MarkerSeparator = ".";
  const AcceptedCase dottedCases[] = {
      {"28.10.2007 01:05:08.MD", dotted, {2007, 10, 28, 13, 5, 8}},
      {"01:05:08.md", dotted, {0, 0, 0, 13, 5, 8}},
      {"01:05. MD", dotted, {0, 0, 0, 13, 5}},
      {"01:05 MD", dotted, {0, 0, 0, 13, 5}},
      {"01:05:08.PD", dotted, {0, 0, 0, 1, 5, 8}},
      // Only after the time: before it, the text is no lead.
      {"MD 01:05", dotted, {0, 0, 0, 13, 5}},
  };
  for (const AcceptedCase& c : dottedCases) ExpectAccepted(c);
  // A marker separator that comes first, before the marker, is refused.
  ExpectRejected({".MD 01:05", dotted});
  // A marker before the time leaves none to read after it, nor a lead.
  ExpectRejected({"MD 01:05:08.MD", dotted});
  ExpectRejected({"MD 01:05:08.", dotted});
  // The text after the separator must be the marker itself, not a word ending in it.
  ExpectRejected({"01:05:08.XMD", dotted});
}

// Markers that begin alike, or differ only in case: the text means the one it
// spells out in full, else the one it spells exactly, else the locale's own
// over the English stand-in, else nothing.
TEST(ParseStamp, MarkersThatBeginAlikeOrDifferOnlyInCase) {
  const TFormatSettings prefix = WithMarkers("V", "VV");
  const TFormatSettings cased = WithMarkers("ab", "AB");
  // The locale's own "AM" means afternoon here and beats the English meaning.
  const TFormatSettings swapped = WithMarkers("PM", "AM");
  const AcceptedCase cases[] = {
      {"1:30 AM", swapped, {0, 0, 0, 13, 30}}, {"PM 1:30", swapped, {0, 0, 0, 1, 30}},
      {"1:30 VV", prefix, {0, 0, 0, 13, 30}},  {"1:30 vv", prefix, {0, 0, 0, 13, 30}},
      {"VV 1:30", prefix, {0, 0, 0, 13, 30}},  {"1:30 V", prefix, {0, 0, 0, 1, 30}},
      {"1:30 AB", cased, {0, 0, 0, 13, 30}},   {"AB 1:30", cased, {0, 0, 0, 13, 30}},
      {"1:30 ab", cased, {0, 0, 0, 1, 30}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // "Ab" matches neither marker exactly and matches both when case is ignored, so it is refused as
  // ambiguous.
  ExpectRejected({"1:30 Ab", cased});
  ExpectRejected({"aB 1:30", cased});
}

TEST(ParseStamp, MarkersIgnoreCaseInTheLocalesCharacterSet) {
  // Copied into a string because the next setlocale call may overwrite the buffer it returns.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "C.UTF-8 is not installed";
  const TFormatSettings greek = WithMarkers("πμ", "μμ");
  const TFormatSettings turkish = WithMarkers("ÖÖ", "ÖS");
  const AcceptedCase cases[] = {
      {"1:44 ΜΜ", greek, {0, 0, 0, 13, 44}},  {"1:44 Μμ", greek, {0, 0, 0, 13, 44}},
      {"ΠΜ 1:44", greek, {0, 0, 0, 1, 44}},   {"1:44 ös", turkish, {0, 0, 0, 13, 44}},
      {"1:44 öö", turkish, {0, 0, 0, 1, 44}}, {"1:44 ÖS", turkish, {0, 0, 0, 13, 44}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  ExpectRejected({"1:44 ΜΝ", greek});
  // The dotless "o" is a different letter from "ö", not a case variant.
  ExpectRejected({"1:44 os", turkish});
  std::setlocale(LC_ALL, saved.c_str());
}

// After the time, numbers and marks are left alone; a word could be a marker
// meant to change the hour, and is refused unless it names the local zone.
TEST(ParseStamp, WhatMayFollowTheTime) {
  // ZoneNames lists the zone words that may follow the time; they are matched without regard to
  // case and then ignored.
  TFormatSettings berlin = DayFirst;
  berlin.ZoneNames = {"CET", "CEST"};
  TFormatSettings saoPaulo = DayFirst;
  saoPaulo.ZoneNames = {"-03"};
  const AcceptedCase cases[] = {
      {"12.11.2008 13:44:55:12", DayFirst, {2008, 11, 12, 13, 44, 55}},
      {"12.11.2008 13:44 (2)", DayFirst, {2008, 11, 12, 13, 44}},
      {"12.11.2008 13.44", DayFirst, {2008, 11, 12, 13}},
      {"12.11.2008 13:44 CET", berlin, {2008, 11, 12, 13, 44}},
      {"12.11.2008 1:44 PM cest", berlin, {2008, 11, 12, 13, 44}},
      {"12.11.2008 13:44 -03", saoPaulo, {2008, 11, 12, 13, 44}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // Numeric offsets and unknown zone words are refused, even where the time would otherwise be
  // complete.
  const RejectedCase rejected[] = {
      {"12.11.2008 13:44 xyz", DayFirst},   {"12.11.2008 13xyz", DayFirst},
      {"12.11.2008 1:44 PM PM", DayFirst},  {"12.11.2008 1:44:55 p.m.x", DayFirst},
      {"12.11.2008 13:44 UTC", berlin},     {"12.11.2008 13:44 CETX", berlin},
      {"12.11.2008 13:44 +0200", DayFirst}, {"12.11.2008 13:44:55 -5", DayFirst},
      {"12.11.2008 13時44分", DayFirst},    {"12.11.2008 13:44 -0330", saoPaulo},
  };
  for (const RejectedCase& c : rejected) ExpectRejected(c);
}

// Markers as people type them: dots and blanks added or left out, accents
// typed apart from their letters (decomposed Unicode), any case.
TEST(ParseStamp, MarkersInEveryCommonSpelling) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "C.UTF-8 is not installed";
  const TFormatSettings english = WithMarkers("AM", "PM");
  const TFormatSettings spanish = WithMarkers("a. m.", "p. m.");
  const TFormatSettings greek = WithMarkers("πμ", "μμ");
  const TFormatSettings korean = WithMarkers("오전", "오후");
  const TFormatSettings turkish = WithMarkers("ÖÖ", "ÖS");
  // Dots and blanks inside the marker are dropped before comparing. Combining marks and Hangul
  // jamo are composed, so a decomposed "Ö" or Korean marker matches the stored one.
  const AcceptedCase cases[] = {
      {"02:05:06 p.m.", english, {0, 0, 0, 14, 5, 6}},
      {"12:30:08 a.m.", english, {0, 0, 0, 0, 30, 8}},
      {"12.11.2008 2:05 P. M.", english, {2008, 11, 12, 14, 5}},
      {"P.M. 2:05", english, {0, 0, 0, 14, 5}},
      {"2:05 pm", spanish, {0, 0, 0, 14, 5}},
      {"2:05 p.m.", spanish, {0, 0, 0, 14, 5}},
      {"2:05 P. M.", spanish, {0, 0, 0, 14, 5}},
      {"2:05 a. m.", spanish, {0, 0, 0, 2, 5}},
      {"1:44 μ.μ.", greek, {0, 0, 0, 13, 44}},
      {"1:44 Μ.Μ.", greek, {0, 0, 0, 13, 44}},
      {"1:44 \u110b\u1169\u1112\u116e", korean, {0, 0, 0, 13, 44}},
      {"\u110b\u1169\u110c\u1165\u11ab 1:44", korean, {0, 0, 0, 1, 44}},
      {"1:44 O\u0308S", turkish, {0, 0, 0, 13, 44}},
      {"1:44 o\u0308o\u0308", turkish, {0, 0, 0, 1, 44}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);
  // A combining acute does not compose to "Ö", and a jamo prefix of the Korean marker is
  // incomplete.
  const RejectedCase rejected[] = {
      {"2:05 .pm", english},      {"2:05 p.n.", english},        {"1:44 OS", turkish},
      {"1:44 O\u0301S", turkish}, {"1:44 \u110b\u1169", korean},
  };
  for (const RejectedCase& c : rejected) ExpectRejected(c);
  std::setlocale(LC_ALL, saved.c_str());
}

// Markers are compared in the character set of the locale the settings come
// from (LC_TIME's), not in that of the program's LC_CTYPE.
TEST(ParseStamp, MarkersAreReadInTheCharacterSetOfTheSettingsLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // The program's locale is "C", so only the settings' TextLocale can make the Greek letters fold.
  std::setlocale(LC_ALL, "C");
  TFormatSettings greek = WithMarkers("πμ", "μμ");
  greek.TextLocale = "el_GR.UTF-8";
  // Only a probe: a locale made for LC_CTYPE succeeds only if el_GR.UTF-8 is installed, and it is
  // freed at once.
  const locale_t installed = newlocale(LC_CTYPE_MASK, greek.TextLocale.c_str(), static_cast<locale_t>(0));
  if (installed == static_cast<locale_t>(0)) GTEST_SKIP() << "el_GR.UTF-8 is not installed";
  freelocale(installed);
  ExpectAccepted({"04.03.2007 01:44:56 Μμ", greek, {2007, 3, 4, 13, 44, 56}});
  ExpectAccepted({"04.03.2007 01:44:56 ΠΜ", greek, {2007, 3, 4, 1, 44, 56}});
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(ParseStamp, SeparatorsOfTheSettings) {
  // With no date separator only times can be read: "12112008" is one number, and dots are not a
  // date separator here.
  const TFormatSettings noDateSeparator = NumericSettings("", "ddmmyyyy");
  // With no time separator the time stops at the hour, as the first accepted case shows.
  const TFormatSettings noTimeSeparator = NumericSettings(".", "dd.mm.yyyy", "");
  const TFormatSettings blankSeparator = NumericSettings(" ", "dd mm yyyy");
  TFormatSettings decimalComma = NumericSettings(".", "dd.mm.yyyy", ".");
  // The time separator and the date separator are both "." here, so the fraction must follow a
  // comma.
  decimalComma.DecimalSeparator = ",";
  const AcceptedCase cases[] = {
      {"13:44", noDateSeparator, {0, 0, 0, 13, 44}},
      {"12.11.2008 13:44", noTimeSeparator, {2008, 11, 12, 13}},
      {"12 11 2008", blankSeparator, {2008, 11, 12}},
      {"12 11 2008 13:44", blankSeparator, {2008, 11, 12, 13, 44}},
      {"12 11", blankSeparator, {CurrentYear, 11, 12}},
      {"12.11.2008 13.44.55,5", decimalComma, {2008, 11, 12, 13, 44, 55, 5}},
      {"11/12/2008 1:44:55 PM", NumericSettings("/", "m/d/yy"), {2008, 11, 12, 13, 44, 55}},
  };
  for (const AcceptedCase& c : cases) ExpectAccepted(c);

  const RejectedCase rejected[] = {
      {"12112008", noDateSeparator}, {"12.11.2008", noDateSeparator}, {"13:44", noTimeSeparator},
      {"12/11/2008", DayFirst},      {"13.44.55.5", decimalComma},
  };
  // Under decimalComma a dot cannot start the fraction, and the slash is not DayFirst's date
  // separator.
  for (const RejectedCase& c : rejected) ExpectRejected(c);
}

}  // namespace
}  // namespace velmaron
