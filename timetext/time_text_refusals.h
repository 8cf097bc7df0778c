// Why a time text that a form nearly read is refused, in the words the
// refusal on standard error gives.
#pragma once

namespace velmaron {

inline constexpr const char* kTwelveHourWithoutMarker = "twelve-hour time without AM or PM";
inline constexpr const char* kNoYear = "no year";

}  // namespace velmaron
