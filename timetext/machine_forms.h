// The forms programs write of a moment whatever the locale, read alike in
// every locale: the C locale's date and date +%c (ctime, find's %t with its
// fraction), git's default date, RFC 5322 (date -R, git %cD, a mail's Date:)
// and EXIF as photo tools write it. Forms that write no year (syslog's
// "Jun  3 11:44:57", ls -l's recent "Jun  3 11:44") are known, to be refused.
#pragma once

#include <optional>
#include <string>

#include "timetext/settings.h"
#include "timetext/stamp_reading.h"

namespace velmaron {

// The moment the text names in one of these forms, with its zone or offset
// where it writes one; nothing otherwise. Where the text has the shape of
// one but cannot be read (no year), refusal says why.
std::optional<StampReading> ReadMachineForm(const std::string& text, const TFormatSettings& settings,
                                            const char*& refusal);

}  // namespace velmaron
