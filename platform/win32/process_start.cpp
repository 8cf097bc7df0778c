// Windows has no SIGPIPE: a reader that goes away makes a write fail, which
// the console already takes as the end of the listing. Nothing to settle first.
#include "platform/process.h"

namespace velmaron {

void PrepareProcess() {}

}  // namespace velmaron
