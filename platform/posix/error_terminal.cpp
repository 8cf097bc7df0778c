// Standard error as a terminal, for the progress line.
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/standard_error.h"

namespace velmaron {

bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t ErrorTerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace velmaron
