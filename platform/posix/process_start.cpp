// What the process settles before it does anything else. A reader that goes
// away must not end the run: writes just fail, and the listing ends on its
// own. A SIGPIPE sent from outside the moment the program starts must find it
// ignored too, so the disposition is set before any other code of the
// program runs, not once the console is opened.
#include <signal.h>

#include "platform/process.h"

namespace velmaron {

void PrepareProcess() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

namespace {

#ifdef __ELF__
// Functions in .preinit_array run before every constructor of the program
// and of the libraries it loads: the earliest code the program can have.
// (A signal during exec and the loading of those libraries, before that,
// meets the default disposition: no program can catch it.) main calls
// PrepareProcess again, which changes nothing, where this list is not run.
void PrepareFromPreinit() { PrepareProcess(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const kPrepareFirst)() = PrepareFromPreinit;
#endif

}  // namespace
}  // namespace velmaron
