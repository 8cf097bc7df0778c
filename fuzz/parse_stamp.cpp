// ParseStamp on fuzzed text under fuzzed settings and current year: it either
// rejects the text with EConvertError or yields a moment the rest of the
// program can use (years 1..9999, a time of day before 24:00) and format.
// Oracle: a fuzzed moment written in the settings' default form (what the
// usage screen's hint shows) must read back as exactly that moment, wherever
// the settings leave that form unambiguous.
// The ISO 8601 reader on the same text yields only fields that encode.
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "time/dos_date.h"
#include "time/stamp.h"
#include "timetext/date_format.h"
#include "timetext/date_parse.h"
#include "timetext/iso8601.h"

using namespace velmaron;

namespace {

// A separator the form can be read by: one mark that is no digit, and
// different from the others where a reader could take one for the other.
bool Readable(const std::string& separator) {
  return separator.size() == 1 && std::ispunct(static_cast<unsigned char>(separator[0])) != 0;
}

// Settings whose default form names each number once, with markers that
// tell morning from afternoon.
// A marker of ASCII letters (and dots) cannot pass for a number or a separator.
bool Word(const std::string& marker) {
  if (marker.size() < 2 || !std::isalpha(static_cast<unsigned char>(marker[0]))) return false;
  for (const char c : marker) {
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '.') return false;
  }
  return true;
}

bool Unambiguous(const TFormatSettings& s) {
  // "/" in a picture is the date separator; "." or "-" there stand for themselves.
  static const char* const kStandard[] = {"d/m/yyyy", "m/d/yy", "yy/mm/dd", "mm/dd/yyyy"};
  bool standard = false;
  for (const char* picture : kStandard) standard = standard || s.ShortDateFormat == picture;
  const bool markers = Word(s.TimeAMString) && Word(s.TimePMString) &&
                       s.TimeAMString.find(s.TimePMString) == std::string::npos &&
                       s.TimePMString.find(s.TimeAMString) == std::string::npos;
  const bool twelveHour = s.LongTimeFormat.find("AMPM") != std::string::npos;
  return standard && Readable(s.DateSeparator) && Readable(s.TimeSeparator) &&
         s.DateSeparator != s.TimeSeparator &&
         (markers || (!twelveHour && s.TimeAMString.empty() && s.TimePMString.empty())) &&
         std::string("apAP").find(s.TimeSeparator[0]) == std::string::npos;
}

void RoundTrip(fuzz::ByteReader& in, const TFormatSettings& settings, int currentYear) {
  const int year = currentYear - 50 + in.Byte() % 100;
  const int month = 1 + in.Byte() % 12, day = 1 + in.Byte() % 28;
  const int hour = in.Byte() % 24, minute = in.Byte() % 60, second = in.Byte() % 60;
  if (year < 1000 || year > 9999 || !Unambiguous(settings)) return;
  const TStamp moment = CombineDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, 0));
  const std::string text = FormatDefault(moment, settings);
  TStamp read = 0;
  try {
    read = ParseStamp(text, settings, currentYear);
  } catch (const EConvertError&) {
    fuzz::Fail("refused its own default form",
               text + " (" + settings.ShortDateFormat + " " + settings.LongTimeFormat + " [" +
                   settings.DateSeparator + settings.TimeSeparator + settings.DecimalSeparator +
                   "] markers [" + settings.TimeAMString + "|" + settings.TimePMString + "])");
  }
  if (read != moment)
    fuzz::Fail("read its own default form as another moment", text + " (" + settings.ShortDateFormat + ")");
}

void CheckIso(const std::string& text) {
  const auto iso = ReadIso8601(text);
  if (!iso) return;
  try {
    (void)EncodeDate(iso->Year, iso->Month, iso->Day);
    (void)EncodeTime(iso->Hour, iso->Minute, iso->Second, iso->Millisecond);
  } catch (const EConvertError&) {
    fuzz::Fail("impossible ISO 8601 moment for", text);
  }
  if (iso->OffsetMinutes && (*iso->OffsetMinutes <= -24 * 60 || *iso->OffsetMinutes >= 24 * 60))
    fuzz::Fail("offset of a day or more for", text);
  (void)UnixSecondsOf(*iso);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader in(data, size);
  const TFormatSettings settings = fuzz::ReadSettings(in);
  const int currentYear = 1 + in.Word() % 9999;
  RoundTrip(in, settings, currentYear);
  const std::string text = in.Rest();
  CheckIso(text);

  TStamp value = 0;
  try {
    value = ParseStamp(text, settings, currentYear);
  } catch (const EConvertError&) {
    return 0;
  }
  const TStampFields f = DecodeStamp(value);
  if (f.Year < 1 || f.Year > 9999) fuzz::Fail("year out of range for", text);
  if (f.Month < 1 || f.Month > 12 || f.Day < 1 || f.Day > 31) fuzz::Fail("impossible date for", text);
  if (f.Hour < 0 || f.Hour >= 24 || f.Minute < 0 || f.Minute >= 60 || f.Second < 0 || f.Second >= 60)
    fuzz::Fail("impossible time for", text);
  // What the engine does with a given moment.
  const TDosDate packed = StampToDosDate(value);
  if (packed != 0 && !UnpackDosDate(packed)) fuzz::Fail("unpackable DOS date for", text);
  (void)FormatDefault(value, settings);
  return 0;
}
