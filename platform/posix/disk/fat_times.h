// What the FAT family of file systems can hold as a last-write time. FAT
// keeps a local reading from 1980-01-01 00:00:00 to 2107-12-31 23:59:58 in
// two-second steps, turned into instants by one fixed offset (the mount's
// "tz=UTC" or "time_offset=", else the kernel's own zone of that time);
// exFAT keeps 1980 to 2107 in UTC, to the hundredth of a second. The kernel
// answers a setting outside what it can hold with success and keeps the
// nearest time it can: only reading the time back tells.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmaron {

enum class FatKind { Fat, ExFat };

// The kind a file system's magic number (statfs f_type) names, if one of them.
std::optional<FatKind> FatKindOf(std::int64_t magic);

// The instants a file system of the kind keeps as they are given.
struct HeldTimes {
  std::int64_t First = 0;
  std::int64_t Last = 0;
  bool EvenOnly = false;  // only even seconds (FAT's two-second steps)
  bool Holds(std::int64_t seconds) const {
    return seconds >= First && seconds <= Last && (!EvenOnly || seconds % 2 == 0);
  }
};

// For FAT, how far its readings lie behind UTC in seconds: from the mount's
// options (as /proc/self/mountinfo lists them: "rw,tz=UTC,..." or
// ",time_offset=-120,"), else the kernel's minutes west of Greenwich.
std::int64_t FatSecondsBehindUtc(std::string_view superOptions, int kernelMinutesWest);

// What a file system of the kind holds, its readings secondsBehindUtc behind
// UTC (FAT only; exFAT keeps the offset of each time beside it).
HeldTimes HeldTimesOf(FatKind kind, std::int64_t secondsBehindUtc);

}  // namespace velmaron
