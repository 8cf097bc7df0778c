#include "front/invalid_stamp.h"

#include <cstddef>

#include "front/usage_screen.h"
#include "text/escaped_name.h"

namespace velmaron {
namespace {

// The text as a shell would quote it: as the report echoes it, but in the
// $'...' form also when a quote inside would end '...' early.
std::string QuotedText(const std::string& text) {
  return text.find('\'') == std::string::npos ? EchoedText(text) : QuotedName(text);
}

// A line far too long to be a time (a file piped in by mistake) is named on
// standard error by its beginning and its size: quoted whole, a 16 MiB line
// would make a log line of up to 64 MiB, and as many again in its copies.
constexpr std::size_t kMostRefusedBytes = 200;

std::string RefusedText(const std::string& text) {
  if (text.size() <= kMostRefusedBytes) return QuotedText(text);
  return QuotedText(text.substr(0, kMostRefusedBytes)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// What a user can pipe in whatever the locale, as the programs named write it.
constexpr const char* kReadEverywhere =
    "; read in every locale: ISO 8601 (date -Iseconds), RFC 5322 (date -R), LC_ALL=C date";

}  // namespace

void ReportInvalidStamp(Console& con, const Diagnostics::Sink& errorLine, const TFormatSettings& settings,
                        const std::string& text, const std::string& reason, bool posix) {
  if (errorLine) {
    errorLine("velmaron: invalid timestamp: " + RefusedText(text) + ": " +
              (reason.empty() ? "does not match " + FormatHint(settings) : reason) + kReadEverywhere);
  }
  con.Beep();
  // Typed or piped text may hold a line end or an escape sequence: echoed
  // raw, it could forge a line of output or drive the terminal.
  con.Write("Invalid timestamp: ");
  WriteEchoedText(text, [&](std::string_view piece) { con.Write(piece); });
  con.Write(".");
  con.EndLine();
  con.EndLine();
  ShowUsage(con, settings, posix);
}

}  // namespace velmaron
