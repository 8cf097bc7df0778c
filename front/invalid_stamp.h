// The report of a time that cannot be read: the usage screen with the text
// echoed on standard output, for a person, and one line on standard error, for
// a script that keeps only that, with the reason (the form it does not match
// when there is no other) and the forms every locale reads.
#pragma once

#include <string>

#include "platform/console/console.h"
#include "platform/console/diagnostics.h"
#include "timetext/settings.h"

namespace velmaron {

void ReportInvalidStamp(Console& con, const Diagnostics::Sink& errorLine, const TFormatSettings& settings,
                        const std::string& text, const std::string& reason, bool posix = false);

}  // namespace velmaron
