/*
 * Checks how strftime-style locale formats become the settings that the hint and the parser use.
 * The pure-function tests feed format strings straight in and compare separators, pictures, clock
 * traits and era offsets. The named-locale tests point LC_ALL at a locale and call
 * ReadSystemSettings. They then check that the read settings, FormatHint and ParseStamp agree on a
 * text typed in that locale. Each helper that changes LC_ALL puts back both the variable and the
 * process locale, and a test skips when a locale is not installed.
 */
#include "platform/posix/locale_settings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "front/usage_screen.h"
#include "platform/locale_settings.h"
#include "support/dates.h"
#include "timetext/date_parse.h"
#include "timetext/settings.h"

namespace velmaron {
namespace {

using testing::Moment;
using testing::StampOf;

// The picture holds only the numeric fields a user types, in the locale's
// order; the separator is what the locale writes between two of them.
TEST(DateSettingsOfFormat, NumericFieldsInTheLocalesOrder) {
  // Format is the locale's date pattern; Separator and Picture are what DateSettingsOfFormat must
  // derive from it.
  struct Case {
    const char* Format;
    const char* Separator;
    const char* Picture;
  };
  // The picture always joins its fields with "/" whatever the separator: "%d.%m.%Y" gives
  // separator "." but picture "dd/mm/yyyy". Padding flags matter: %e, %-d and %_d each yield a
  // single "d". In "%_d.%0e.%Y" the day appears twice and is typed once, so only "d/yyyy" is left.
  // An empty format or a bare "%x" falls back to "m/d/yy" with "/".
  const Case cases[] = {
      {"%d.%m.%Y", ".", "dd/mm/yyyy"},
      {"%m/%d/%y", "/", "mm/dd/yy"},
      {"%D", "/", "mm/dd/yy"},
      {"%F", "-", "yyyy/mm/dd"},
      {"%e.%m.%Y", ".", "d/mm/yyyy"},
      {"%-d.%-m.%Y", ".", "d/m/yyyy"},
      {"%_d.%0e.%Y", ".", "d/yyyy"},
      {"%Ey/%Om/%Od", "/", "yyyy/mm/dd"},
      {"%d/%m/%Ey", "/", "dd/mm/yyyy"},
      {"%OC%Oy/%m/%d", "/", "yyyy/mm/dd"},
      {"%Y.%d.%m", ".", "yyyy/dd/mm"},
      // Blanks around the mark do not count; blanks alone are the separator.
      {"%d. %m. %y", ".", "dd/mm/yy"},
      {"%Y. %m. %d.", ".", "yyyy/mm/dd"},
      {"%d %m %Y", " ", "dd/mm/yyyy"},
      // Only the first mark between two numbers counts.
      {"%d/%m-%Y", "/", "dd/mm/yyyy"},
      // ... unless a later one is blanks alone, which would end the date early.
      {"%d.%m %Y", " ", "dd/mm/yyyy"},
      // Names, weekdays and words elsewhere are no separators.
      {"%a, %d-%m-%Y", "-", "dd/mm/yyyy"},
      {"%A, %B %d, %Y", "/", "mm/dd/yyyy"},
      {"%A, %d ta %b, %Y", "/", "dd/mm/yyyy"},
      {"%d. %b %Y", ".", "dd/mm/yyyy"},
      {"%d %b, %Y", "/", "dd/mm/yyyy"},
      {"%a, %Y.eko %bren %da", "/", "yyyy/mm/dd"},
      // Text that cannot be typed as a separator: the fallback.
      {"%Y年%m月%d日", "/", "yyyy/mm/dd"},
      {"%Y년 %m월 %d일", "/", "yyyy/mm/dd"},
      {"%d%m%Y", "/", "dd/mm/yyyy"},
      {"%dx%mx%Y", "/", "dd/mm/yyyy"},
      {"%d..%m..%Y", "/", "dd/mm/yyyy"},
      // A field met twice is typed once; %x inside the date format refers to itself.
      {"%d.%m.%Y %d", ".", "dd/mm/yyyy"},
      {"%x %d", "/", "dd"},
      {"%x", "/", "m/d/yy"},
      {"", "/", "m/d/yy"},
  };
  // Each expectation streams the format, so a failure names the case that broke.
  for (const Case& c : cases) {
    const DateSettings date = DateSettingsOfFormat(c.Format);
    EXPECT_EQ(date.Separator, c.Separator) << c.Format;
    EXPECT_EQ(date.Picture, c.Picture) << c.Format;
  }
}

// ExpandTimeFormat takes the time format together with the locale's twelve-hour pattern, which
// stands in for %r.
TEST(ExpandTimeFormat, CompositesAreSpelledOut) {
  struct Case {
    const char* Format;
    const char* Ampm;
    const char* Expected;
  };
  // Composites found inside the twelve-hour pattern are expanded as well: "%T %p" turns "%Z %r"
  // into "%Z %H:%M:%S %p". A pattern that refers back to %r, and a bare %X, give an empty result.
  // "%%T" is an escaped percent and stays as it is.
  const Case cases[] = {
      {"%T", "", "%H:%M:%S"},
      {"%R", "", "%H:%M"},
      {"%r", "", "%I:%M:%S %p"},
      {"%r", "%p %I時%M分%S秒", "%p %I時%M分%S秒"},
      {"%Z %r", "%T %p", "%Z %H:%M:%S %p"},
      {"%r", "%r", ""},
      {"%X", "", ""},
      {"%%T", "", "%%T"},
      {"%H.%M.%S", "", "%H.%M.%S"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandTimeFormat(c.Format, c.Ampm), c.Expected) << c.Format << " / " << c.Ampm;
  }
}

// TraitsOfTimeFormat reads from a time format whether hours are zero-padded, whether the clock is
// twelve-hour, whether the marker precedes the hours, and which marks separate the fields and the
// marker.
TEST(TraitsOfTimeFormat, ClockSeparatorAndMarkerPlace) {
  struct Case {
    const char* Format;
    bool LeadingZero, TwelveHour, MarkerFirst;
    const char* Separator;
    const char* MarkerSeparator;
  };
  // When no typeable mark stands between hours and minutes, as in "%H%M%S" or the Korean words,
  // the separator falls back to ":". MarkerSeparator stays empty unless the marker follows
  // something other than a blank.
  const Case cases[] = {
      {"%H:%M:%S", true, false, false, ":", ""},
      {"%I:%M:%S %p", true, true, false, ":", ""},
      {"%p %I:%M:%S", true, true, true, ":", ""},
      {"%P%I:%M", true, true, true, ":", ""},
      {"%l:%M %p", false, true, false, ":", ""},
      {"%k:%M:%S", false, false, false, ":", ""},
      {"%-H:%M", false, false, false, ":", ""},
      {"%_I:%M %P", false, true, false, ":", ""},
      {"%0k:%M", true, false, false, ":", ""},
      {"%I.%M", true, true, false, ".", ""},
      {"%M:%S", true, false, false, ":", ""},
      {"%H:%M %p", true, true, false, ":", ""},
      // Zone names and words before the time are no separators.
      {"%Z %I:%M:%S %p", true, true, false, ":", ""},
      {"%Z %I:%M", true, true, false, ":", ""},
      {"kl. %H.%M %z", true, false, false, ".", ""},
      {"%p %I時%M分%S秒 %Z", true, true, true, ":", ""},
      {"%H시 %M분 %S초", true, false, false, ":", ""},
      {"%H%M%S", true, false, false, ":", ""},
      {"%H %M", true, false, false, " ", ""},
      // A marker after something other than a blank.
      {"%I:%M:%S.%p %Z", true, true, false, ":", "."},
      {"%l:%M:%S፡%p", false, true, false, ":", "፡"},
  };
  for (const Case& c : cases) {
    const TimeFormatTraits traits = TraitsOfTimeFormat(c.Format);
    EXPECT_EQ(traits.LeadingZeroHours, c.LeadingZero) << c.Format;
    EXPECT_EQ(traits.TwelveHour, c.TwelveHour) << c.Format;
    EXPECT_EQ(traits.MarkerFirst, c.MarkerFirst) << c.Format;
    EXPECT_EQ(traits.Separator, c.Separator) << c.Format;
    EXPECT_EQ(traits.MarkerSeparator, c.MarkerSeparator) << c.Format;
  }
}

// Only a single era with direction "+" and an open end "+*" yields an offset. Era year equals
// Gregorian year plus the offset: Gregorian 2008 reads as Thai 2551 (2008 + 543), and the th_TH
// case below relies on this. Two eras, a bounded end, a "-" direction, empty text or unparseable
// text all give 0.
TEST(EraYearOffset, OneEndlessEraOnly) {
  struct Case {
    const char* Era;
    int Offset;
  };
  const Case cases[] = {
      {"+:1:-543/01/01:+*:พ.ศ.:%EC %Ey", 543},
      {"+:1:0001/01/01:+*:AD:%EC %Ey", 0},
      {"+:1:1912/01/01:+*:民國:%EC%Ey年", -1911},
      {"+:2:2020/01/01:+*:令和:%EC%Ey年;+:1:2019/05/01:2019/12/31:令和:%EC元年", 0},
      {"+:1:1989/01/08:2019/04/30:平成:%EC%Ey年", 0},
      {"-:1:-0001/12/31:-*:BC:%Ey %EC", 0},
      {"", 0},
      {"garbage", 0},
  };
  // The era string is streamed so a failing case is identifiable.
  for (const Case& c : cases) EXPECT_EQ(EraYearOffset(c.Era), c.Offset) << c.Era;
}

// newlocale builds a locale object without touching the process locale, so probing has no side
// effect once the object is freed.
bool LocaleInstalled(const char* name) {
  locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
  if (probe == static_cast<locale_t>(nullptr)) return false;
  freelocale(probe);
  return true;
}

// Reads the settings as the program does, with LC_ALL naming the locale;
// the environment and the process locale are put back afterwards.
TFormatSettings SettingsOfLocale(const char* name) {
  // An optional keeps "unset" apart from "set to empty", so the restore can unset the variable
  // rather than leave an empty value behind.
  std::optional<std::string> savedVariable;
  if (const char* old = std::getenv("LC_ALL")) savedVariable = old;
  // The name is copied into a std::string because the buffer returned by setlocale may be
  // overwritten by the next setlocale call.
  const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
  setenv("LC_ALL", name, 1);
  // ReadSystemSettings runs while LC_ALL names the requested locale.
  const TFormatSettings settings = ReadSystemSettings();
  if (savedVariable) {
    setenv("LC_ALL", savedVariable->c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // The process locale is restored after the variable, so a later locale read sees the original
  // environment again.
  std::setlocale(LC_ALL, savedLocale.c_str());
  return settings;
}

// The program's locale for the life of the object: marker comparisons follow
// the active locale, so the parse must run while it is set.
class ActiveLocale {
 public:
  // saved_ captures the process locale before LC_ALL is changed; it is declared first, so it is
  // initialised first.
  explicit ActiveLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    if (const char* old = std::getenv("LC_ALL")) savedVariable_ = old;
    setenv("LC_ALL", name, 1);
    // Unlike SettingsOfLocale, whatever process locale ReadSystemSettings leaves stays in force
    // until the destructor runs.
    settings_ = ReadSystemSettings();
  }
  // Restores in the same order as SettingsOfLocale: the variable first, then the process locale.
  ~ActiveLocale() {
    if (savedVariable_) {
      setenv("LC_ALL", savedVariable_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    std::setlocale(LC_ALL, saved_.c_str());
  }
  // Copying is deleted because two destructors would each restore the saved state, and the second
  // restore would run after another locale had been set.
  ActiveLocale(const ActiveLocale&) = delete;
  ActiveLocale& operator=(const ActiveLocale&) = delete;

  // The reference is valid only while this object lives.
  const TFormatSettings& Settings() const { return settings_; }

 private:
  std::string saved_;
  std::optional<std::string> savedVariable_;
  TFormatSettings settings_;
};

// Locales whose formats once gave separators, pictures or markers that the
// parse and the hint did not share; each with a text its users type.
TEST(ReadSystemSettings, SettingsHintAndReadingOfNamedLocales) {
  // Separator and picture of the date, and of the time.
  struct Written {
    const char* Separator;
    const char* Format;
  };
  // Designated initialisers must follow this declaration order. MarkerSeparator has a default, so
  // most cases leave it out.
  struct Case {
    const char* Locale;
    Written Date, Time;
    const char* MarkerSeparator = "";
    const char* Hint;
    const char* Typed;
    Moment Expected;
  };
  // The hint writes the locale's own separator, while the picture keeps "/". A two-digit year
  // shows as "33", and a twelve-hour hour shows as "01" followed by the locale's marker. The typed
  // texts may drop the seconds or the whole time, and may differ in case from the marker: "pm" for
  // "PM" and "ΜΜ" for "μμ". ce_RU puts the day before the month, so "2007.04.03" is 3 April.
  const Case cases[] = {
      {.Locale = "C",
       .Date = {"/", "mm/dd/yy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "MM/DD/33 HH:NN:SS",
       .Typed = "12/31/07 13:44",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "en_US.UTF-8",
       .Date = {"/", "mm/dd/yyyy"},
       .Time = {":", "hh:mm:ss AMPM"},
       .Hint = "MM/DD/YYYY 01:NN:SS PM",
       .Typed = "12/31/2007 1:44 pm",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "de_DE.UTF-8",
       .Date = {".", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "DD.MM.YYYY HH:NN:SS",
       .Typed = "31.12.2007 13:44:30",
       .Expected = {2007, 12, 31, 13, 44, 30}},
      {.Locale = "nb_NO.UTF-8",
       .Date = {".", "dd/mm/yyyy"},
       .Time = {".", "hh:mm:ss"},
       .Hint = "DD.MM.YYYY HH.NN.SS",
       .Typed = "31.12.2007 13.44",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "nn_NO.UTF-8",
       .Date = {".", "dd/mm/yyyy"},
       .Time = {".", "hh:mm:ss"},
       .Hint = "DD.MM.YYYY HH.NN.SS",
       .Typed = "31.12.2007 13.44",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "ar_EG.UTF-8",
       .Date = {"/", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss AMPM"},
       .Hint = "DD/MM/YYYY 01:NN:SS م",
       .Typed = "31/12/2007 1:44:30 م",
       .Expected = {2007, 12, 31, 13, 44, 30}},
      {.Locale = "ta_IN",
       .Date = {"/", "d/m/yy"},
       .Time = {":", "AMPM hh:mm:ss"},
       .Hint = "DD/MM/33 மாலை 01:NN:SS",
       .Typed = "31/12/2007 1:44:30 மாலை",
       .Expected = {2007, 12, 31, 13, 44, 30}},
      {.Locale = "zh_HK.UTF-8",
       .Date = {"/", "yyyy/mm/dd"},
       .Time = {":", "AMPM hh:mm:ss"},
       .Hint = "YYYY/MM/DD 下午 01:NN:SS",
       .Typed = "2007/12/31 下午 1:44",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "en_HK.UTF-8",
       .Date = {"/", "mm/dd/yyyy"},
       .Time = {":", "hh:mm:ss AMPM"},
       .Hint = "MM/DD/YYYY 01:NN:SS PM",
       .Typed = "11/12/2007",
       .Expected = {2007, 11, 12}},
      {.Locale = "ja_JP.UTF-8",
       .Date = {"/", "yyyy/mm/dd"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "YYYY/MM/DD HH:NN:SS",
       .Typed = "2015/06/01 13:44",
       .Expected = {2015, 6, 1, 13, 44}},
      {.Locale = "zh_CN.UTF-8",
       .Date = {"/", "yyyy/mm/dd"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "YYYY/MM/DD HH:NN:SS",
       .Typed = "2015/06/01",
       .Expected = {2015, 6, 1}},
      {.Locale = "ko_KR.UTF-8",
       .Date = {"/", "yyyy/mm/dd"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "YYYY/MM/DD HH:NN:SS",
       .Typed = "2015/06/01 13:44",
       .Expected = {2015, 6, 1, 13, 44}},
      {.Locale = "fo_FO.UTF-8",
       .Date = {"/", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "DD/MM/YYYY HH:NN:SS",
       .Typed = "01/06/2015",
       .Expected = {2015, 6, 1}},
      {.Locale = "ce_RU",
       .Date = {".", "yyyy/dd/mm"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "YYYY.DD.MM HH:NN:SS",
       .Typed = "2007.04.03 13:44",
       .Expected = {2007, 3, 4, 13, 44}},
      {.Locale = "sq_AL.UTF-8",
       .Date = {".", "d/m/yy"},
       .Time = {":", "hh:mm:ss AMPM"},
       .MarkerSeparator = ".",
       .Hint = "DD.MM.33 01:NN:SS MD",
       .Typed = "28.10.07 01:05:08.MD",
       .Expected = {2007, 10, 28, 13, 5, 8}},
      {.Locale = "gez_ER",
       .Date = {"/", "dd/mm/yyyy"},
       .Time = {":", "h:mm:ss AMPM"},
       .MarkerSeparator = "፡",
       .Hint = "DD/MM/YYYY 1:NN:SS ምሴት",
       .Typed = "28/10/2007 1:05:58፡ምሴት",
       .Expected = {2007, 10, 28, 13, 5, 58}},
      {.Locale = "el_GR.UTF-8",
       .Date = {"/", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss AMPM"},
       .Hint = "DD/MM/YYYY 01:NN:SS μμ",
       .Typed = "31/12/2007 1:44 ΜΜ",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "tr_TR.UTF-8",
       .Date = {"-", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "DD-MM-YYYY HH:NN:SS",
       .Typed = "31-12-2007 1:44 ös",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "th_TH.UTF-8",
       .Date = {"/", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "DD/MM/YYYY HH:NN:SS",
       .Typed = "12/11/2551 13:44",
       .Expected = {2008, 11, 12, 13, 44}},
      {.Locale = "hy_AM.UTF-8",
       .Date = {"/", "mm/dd/yy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "MM/DD/33 HH:NN:SS",
       .Typed = "12/31/07 13:44",
       .Expected = {2007, 12, 31, 13, 44}},
      {.Locale = "tr_TR",
       .Date = {"-", "dd/mm/yyyy"},
       .Time = {":", "hh:mm:ss"},
       .Hint = "DD-MM-YYYY HH:NN:SS",
       .Typed = "31-12-2007 1:44 \xF6s",
       .Expected = {2007, 12, 31, 13, 44}},
  };
  // Counts the cases that ran, so the test reports a skip only when no named locale is available.
  int installed = 0;
  for (const Case& c : cases) {
    if (!LocaleInstalled(c.Locale)) continue;
    ++installed;
    // The locale stays active through FormatHint and ParseStamp, so the marker comparisons happen
    // under it.
    const ActiveLocale locale(c.Locale);
    const TFormatSettings& s = locale.Settings();
    EXPECT_EQ(s.DateSeparator, c.Date.Separator) << c.Locale;
    EXPECT_EQ(s.ShortDateFormat, c.Date.Format) << c.Locale;
    EXPECT_EQ(s.TimeSeparator, c.Time.Separator) << c.Locale;
    EXPECT_EQ(s.LongTimeFormat, c.Time.Format) << c.Locale;
    EXPECT_EQ(s.MarkerSeparator, c.MarkerSeparator) << c.Locale;
    EXPECT_EQ(FormatHint(s), c.Hint) << c.Locale;
    const TStamp expected = StampOf(c.Expected);
    TStamp typed = 0;
    // The assignment sits inside EXPECT_NO_THROW, so a throw is reported with the locale and text,
    // and typed stays 0 for the next check.
    EXPECT_NO_THROW(typed = ParseStamp(c.Typed, s, 2026)) << c.Locale << ": " << c.Typed;
    EXPECT_EQ(typed, expected) << c.Locale << ": " << c.Typed;
  }
  // The skip comes after the loop, so any installed locale's expectations still count.
  if (installed == 0) GTEST_SKIP() << "none of the named locales is installed";
}

TEST(ReadSystemSettings, NamesAndNumbersOfGermanLocale) {
  if (!LocaleInstalled("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  // SettingsOfLocale restores the process locale before the parse below, so ParseStamp here
  // depends only on the returned settings.
  const TFormatSettings settings = SettingsOfLocale("de_DE.UTF-8");
  EXPECT_EQ(settings.DecimalSeparator, ",");
  EXPECT_EQ(settings.DateSeparator, ".");
  EXPECT_EQ(settings.TimeSeparator, ":");
  // Month names are indexed from January at 0 and day names from Sunday at 0, so [2] is March and
  // [6] is Saturday.
  EXPECT_EQ(settings.LongMonthNames[2], "März");
  EXPECT_EQ(settings.ShortMonthNames[11], "Dez");
  EXPECT_EQ(settings.LongDayNames[0], "Sonntag");
  EXPECT_EQ(settings.ShortDayNames[6], "Sa");
  // An empty marker stays empty rather than falling back to "am".
  EXPECT_EQ(settings.TimeAMString, "");
  // The seconds carry a decimal comma, which parses because this locale's DecimalSeparator is ",".
  EXPECT_EQ(ParseStamp("12.11.2008 13:44:55,5", settings, 2026),
            CombineDateTime(EncodeDate(2008, 11, 12), EncodeTime(13, 44, 55, 5)));
}

}  // namespace
}  // namespace velmaron
