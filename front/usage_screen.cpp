/*
 * Prints the usage screen: seventeen fixed lines, five of them swapped on POSIX, then a hint of
 * the system's timestamp format and its legend. FormatHint renders a sample moment in the
 * settings' default form and uses ReplaceFirst to turn each of its numbers into a letter code.
 */
#include "front/usage_screen.h"

#include <array>
#include <string>
#include <utility>

#include "timetext/date_format.h"

namespace velmaron {

// Only the first match is replaced. A number the rendering lacks (no seconds, say) leaves the text
// unchanged, so its code simply does not appear.
void ReplaceFirst(std::string& S, const std::string& Find, const std::string& Repl) {
  const auto pos = S.find(Find);
  if (pos != std::string::npos) S.replace(pos, Find.size(), Repl);
}

std::string FormatHint(const TFormatSettings& settings) {
  // Every field of this moment is a distinct number, so each lookup below finds only its own
  // field. For example "12.11.3333 13:44:55" becomes "DD.MM.YYYY HH:NN:SS".
  const TStamp sample = EncodeDate(3333, 11, 12) + EncodeTime(13, 44, 55, 0);
  std::string hint = FormatDefault(sample, settings);
  // The year as the settings write it: 3333, or later in a locale's own era.
  const std::string year = FormatPicture("yyyy", sample, settings);
  const std::array<std::pair<std::string, const char*>, 6> codes{
      {{year, "YYYY"}, {"11", "MM"}, {"12", "DD"}, {"13", "HH"}, {"44", "NN"}, {"55", "SS"}}};
  for (const auto& [find, repl] : codes) ReplaceFirst(hint, find, repl);
  return hint;
}

// The lines of the screen that differ on POSIX, by their number.
void AdaptToPosix(std::array<const char*, 17>& lines) {
  // These indices follow the order of the array in ShowUsage, so reordering those lines means
  // updating these numbers.
  lines[2] = "Changes the last modification timestamp of a subdirectory to the";
  lines[3] = "last modification timestamp of the oldest file of that directory,";
  lines[5] = "A name with blanks is quoted; velmaron --help lists every option.";
  lines[7] = "Syntax: velmaron <directory> [/S] [/T] [/N] [timestamp]";
  lines[8] = "        timestamp | velmaron <directory> /P [/S] [/T] [/N]";
}

void ShowUsage(Console& console, const TFormatSettings& settings, bool posix) {
  // The version comes from the project's own (VELMARON_VERSION, set by the build).
  std::array<const char*, 17> head = {
      "VELMARON   Timestamp Touch Utility      Version " VELMARON_VERSION "   2008-06-15",
      "",
      "Changes the creation/last modification timestamp of a subdirectory to the",
      "creation/last modification timestamp of the oldest file of that directory,",
      "or a given timestamp.",
      "The directory name must not contain blanks (bracket syntax is not supported).",
      "",
      "Syntax: VELMARON <directory> [/S] [/T] [/N] [timestamp]",
      "        timestamp | VELMARON <directory> /P [/S] [/T] [/N]",
      "",
      "Optional parameters:",
      "  /S - process also sub-directories (default off)",
      "  /T - use current timestamp (default off)",
      "  /N - use the newest instead of the oldest timestamp",
      "  /P - use timestamp from piped input",
      "  timestamp - a given timestamp in your actual system timestamp format",
      ""};
  if (posix) AdaptToPosix(head);
  for (const char* line : head) {
    console.Write(line);
    console.EndLine();
  }
  console.Write("Your system timestamp format is: '");
  console.Write(FormatHint(settings));
  console.Write("'.");
  console.EndLine();
  console.Write("(DD = day, MM = month, YYYY = year, HH = hours, NN = minutes, SS = seconds)");
  console.EndLine();
  // Seventeen fixed lines, the hint, the legend and these five blanks give the 24 lines the header
  // promises.
  for (int i = 0; i < 5; ++i) console.EndLine();
}

}  // namespace velmaron
