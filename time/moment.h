// TMoment: one moment as the engine handles it, from input to disk. The rules
// of the program (the 1980..2107 window, the two-second steps) work on the
// local DOS date; the instant beside it is what gets compared and set, so a
// local time that stands for two instants never loses which one it was.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "time/dos_date.h"

namespace velmaron {

// A point in time: seconds since 1970-01-01 00:00 UTC and the nanoseconds after.
struct TInstant {
  std::int64_t Seconds = 0;
  std::int32_t Nanoseconds = 0;
  friend auto operator<=>(const TInstant&, const TInstant&) = default;
};

struct TMoment {
  TDosDate Local = 0;      // the local reading; 0 when it lies outside 1980..2107
  TInstant Exact;          // the instant itself, as read or given
  std::int64_t Whole = 0;  // the instant a setting gives: Exact rounded down to Local's two-second step
  bool Repeated = false;   // another instant shows the same local reading (summer time ending)

  bool HasDate() const { return Local != 0; }
  // What a directory holds once set to this moment.
  TMoment Settled() const { return TMoment{Local, TInstant{Whole, 0}, Whole, Repeated}; }
};

// The moment of an instant whose local time lies offsetSeconds ahead of UTC:
// the reading is taken at the instant and rounded down to two seconds, and the
// instant with it. Local is 0 outside 1980..2107.
TMoment MomentAt(TInstant exact, std::int64_t offsetSeconds, bool repeated);

// Whether an instant (seconds since 1970 UTC) lies near enough to 1980..2107
// that some zone's offset could make it a local time there; checked on the
// full 64-bit value before any calendar conversion, since the system's
// conversions wrap or overflow on a time far off (year 67536 on tmpfs).
bool NearDosWindow(std::int64_t seconds);
// Whether an instant lies so far inside 1980..2107 that its local time lies
// there in every zone (offsets are a day at most).
bool WellInsideDosWindow(std::int64_t seconds);

// A local reading counted in seconds as if the zone were UTC; nothing for 0
// or a date with a field out of range.
std::optional<std::int64_t> ReadingSeconds(TDosDate date);

// How far local time lies ahead of UTC at the moment, in seconds.
std::int64_t OffsetSeconds(const TMoment& moment);

// The offset as `date +%z` writes it: "+0200", "-0330".
std::string OffsetText(const TMoment& moment);

}  // namespace velmaron
