#include "front/printers.h"

#include "text/escaped_name.h"
#include "timetext/date_format.h"

namespace velmaron {
namespace {

// What standard output says of a directory that keeps its time.
std::string ErrorWord(std::uint32_t code) { return "Error " + std::to_string(code); }

}  // namespace

void RunPrinter::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  con_.Write(ErrorWord(code));
  con_.EndLine();
  err_.Report(path, reason);
}

void ListPrinter::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  WriteLine(ErrorWord(code), "", path);
  err_.Report(path, reason);
}

std::string ListPrinter::TimeText(const TMoment& time) const {
  if (!time.HasDate()) return "-";
  const TStamp local = DosDateToStamp(time.Local);
  std::string text = FormatPicture(datePicture_, local, settings_) + " " +
                     FormatPicture(settings_.LongTimeFormat, local, settings_);
  if (time.Repeated) text += " " + OffsetText(time);
  return text;
}

void ListPrinter::Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) {
  // What a changed directory loses stands beside what it gets.
  if (unchanged) return WriteLine(TimeText(time), "=", path);
  WriteLine(TimeText(time) + "  was " + TimeText(before), "", path);
}

void ListPrinter::WriteLine(const std::string& head, std::string_view marker, const std::string& path) {
  con_.Write(head);
  con_.Write("  ");
  con_.Write(marker);
  // A path of its own beginning with "=" must not read as an unchanged one.
  con_.Write(!path.empty() && path.front() == '=' ? QuotedName(path) : EscapedName(path));
  con_.EndLine();
}

}  // namespace velmaron
