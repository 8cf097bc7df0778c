/*
 * Writes one listing record per directory: Set and NotSet build the fields, TimeField renders each
 * time in the format fixed at construction, and WriteRecord writes every field followed by a
 * blank, then the path, then the record's end. Under nullEnded the path goes out raw and ends with
 * EndRecord; otherwise it is escaped and ends a line.
 */
#include "front/record_printer.h"

#include <cstdint>

#include "text/escaped_name.h"
#include "time/dos_date.h"
#include "time/moment.h"

namespace velmaron {

namespace {

// A number written with at least `width` digits.
std::string Padded(std::int64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  // Zeros go only in front: Padded(7, 2) gives "07", and a longer number is kept whole, so
  // Padded(12345, 4) gives "12345".
  return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

}  // namespace

std::string IsoTimeText(const TMoment& time) {
  const auto f = UnpackDosDate(time.Local);
  if (!f) return "-";
  const std::int64_t offset = OffsetSeconds(time);
  // The sign is written apart from the digits so hours and minutes can each be padded: an offset
  // of -16200 seconds gives 270 minutes, written "-04:30".
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  return Padded(f->Year, 4) + "-" + Padded(f->Month, 2) + "-" + Padded(f->Day, 2) + "T" + Padded(f->Hour, 2) +
         ":" + Padded(f->Minute, 2) + ":" + Padded(f->Second, 2) + (offset < 0 ? "-" : "+") +
         Padded(minutes / 60, 2) + ":" + Padded(minutes % 60, 2);
}

std::string RecordPrinter::TimeField(const TMoment& time) const {
  // A time that was never read (none, at 1970's first instant) is none.
  if (format_ == ListFormat::Epoch)
    return time.HasDate() || time.Exact != TInstant{} ? std::to_string(time.Exact.Seconds) : "-";
  return IsoTimeText(time);
}

void RecordPrinter::Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) {
  WriteRecord({TimeField(time), unchanged ? "=" : "+", TimeField(before)}, path);
}

void RecordPrinter::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  // Both time fields are "-" and the mark carries the code, so code 5 gives "E5"; the reason goes
  // only to the error report.
  WriteRecord({"-", "E" + std::to_string(code), "-"}, path);
  err_.Report(path, reason);
}

void RecordPrinter::WriteRecord(const std::vector<std::string>& fields, const std::string& path) {
  for (const std::string& field : fields) {
    con_.Write(field);
    con_.Write(" ");
  }
  if (nullEnded_) {
    con_.Write(path);
    con_.EndRecord();
  } else {
    con_.Write(EscapedName(path));
    con_.EndLine();
  }
}

}  // namespace velmaron
