#include "front/record_printer.h"

#include <cstdio>

#include "text/escaped_name.h"
#include "time/dos_date.h"
#include "time/moment.h"

namespace velmaron {

std::string IsoTimeText(const TMoment& time) {
  const auto fields = UnpackDosDate(time.Local);
  if (!fields) return "-";
  const std::int64_t offset = OffsetSeconds(time);
  const std::int64_t minutes = (offset < 0 ? -offset : offset) / 60;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", fields->Year, fields->Month,
                fields->Day, fields->Hour, fields->Minute, fields->Second, offset < 0 ? '-' : '+',
                static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return text;
}

std::string RecordPrinter::TimeField(const TMoment& time) const {
  if (format_ == ListFormat::Epoch) return std::to_string(time.Exact.Seconds);
  return IsoTimeText(time);
}

void RecordPrinter::Set(const std::string& path, const TMoment& time, bool unchanged) {
  WriteRecord({TimeField(time), unchanged ? "=" : "+"}, path);
}

void RecordPrinter::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  WriteRecord({"-", "E" + std::to_string(code)}, path);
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
