// The program's entry: the platform hands over its arguments, settings,
// console and file system, and the front end does the rest.
#include <exception>
#include <new>

#include "front/run_program.h"
#include "platform/arguments.h"
#include "platform/disk_interface.h"
#include "platform/journal_file.h"
#include "platform/locale_settings.h"
#include "platform/process.h"
#include "platform/standard_error.h"

int main(int argc, char** argv) {
  using namespace velmaron;
  PrepareProcess();
  std::unique_ptr<Console> console;
  try {
    console = OpenConsole();
    ProgramHost host{CommandLineArguments(argc, argv),
                     ReadSystemSettings(),
                     CurrentMoment,
                     *console,
                     OpenNamedTree,
                     SlashArgumentNamesPath};
    // Standard output goes first, so that with both in one file each "Error N"
    // stands right before its explanation.
    host.ErrorLine = [&console](std::string_view line) {
      console->Flush();
      WriteErrorLine(line);
    };
    host.LongOptions = TakesLongOptions();
    host.NamesDirectory = TimeWordNamesDirectory;
    host.NamesIgnoreCase = NamesIgnoreCase();
    host.StateFolder = JournalFolder;
    if (ErrorIsTerminal()) host.Progress = ProgressTerminal{WriteErrorBytes, ErrorTerminalColumns()};
    const int code = RunProgram(host);
    console->Flush();
    return code;
  } catch (const std::bad_alloc&) {
    if (console) console->Flush();
    ReportUnhandled("out of memory");
  } catch (const std::exception& e) {
    // Whatever standard output still holds goes out before the report.
    if (console) console->Flush();
    ReportUnhandled(e.what());
  } catch (...) {
    if (console) console->Flush();
    ReportUnhandled("unknown exception");
  }
  return 1;
}
