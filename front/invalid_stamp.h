// The report of a time that cannot be read: the usage screen with the text
// echoed on standard output, for a person, and one line on standard error, for
// a script that keeps only that.
#pragma once

#include <string>

#include "platform/console/console.h"
#include "platform/console/diagnostics.h"
#include "timetext/settings.h"

namespace velmaron {

void ReportInvalidStamp(Console& con, const Diagnostics::Sink& errorLine, const TFormatSettings& settings,
                        const std::string& text, bool posix = false);

}  // namespace velmaron
