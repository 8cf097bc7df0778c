// Instants and local readings as moments, with the platform's own zone
// conversion: on POSIX the rules in force at that very date, on Windows the
// offset in force now (as the system's own file-time calls apply it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "time/moment.h"

namespace velmaron {

// The moment of an instant: its local reading and whether that reading occurs twice.
TMoment MomentOfInstant(TInstant instant);

// The moment a typed local reading stands for. A reading that occurs twice is
// the earlier instant (still summer time); one that the clock skips when
// summer time begins is moved forward by the length of the gap. No date for 0
// or an impossible date.
TMoment MomentOfLocalDate(TDosDate local);

// The offset from UTC, in seconds, that a name of the local zone (CET, CEST)
// stands for within a day of a local reading (counted in seconds as if the
// zone were UTC): so a name picks one pass of a repeated hour. Nothing when
// the zone goes by no such name then (CET in July), or where the system
// keeps no names of its zones.
std::optional<std::int64_t> OffsetOfZoneName(std::int64_t reading, const std::string& name);

// The clock's moment, to the nanosecond where the system keeps it.
TMoment CurrentMoment();

}  // namespace velmaron
