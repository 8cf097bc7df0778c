#include "front/printers.h"

#include "platform/text/escaped_name.h"

namespace velmaron {

void RunPrinter::Kept(const std::string& path, std::uint32_t code, const std::string& reason) {
  con_.Write("Error " + std::to_string(code));
  con_.EndLine();
  err_.Report(path, reason);
}

void ListPrinter::Kept(const std::string& path, std::uint32_t code, const std::string& reason) {
  WriteLine("Error " + std::to_string(code), "", path);
  err_.Report(path, reason);
}

void ListPrinter::Listed(const std::string& time, const std::string& path, bool unchanged) {
  WriteLine(time, unchanged ? "=" : "", path);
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
