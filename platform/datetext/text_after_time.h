// What may follow a typed time without changing it.
#pragma once

#include <cstddef>
#include <string>

#include "platform/datetext/settings.h"

namespace velmaron {

// Whether the text from pos on, after a time and its marker, leaves that time
// as it is: numbers and marks are left alone ("13:44:55:12"), as they always
// were, and so are the local time zone's own names. A word could be a marker
// meant to change the hour, and a sign before a digit an offset from UTC:
// neither is dropped.
bool RestChangesNothing(const std::string& text, std::size_t pos, const TFormatSettings& settings);

}  // namespace velmaron
