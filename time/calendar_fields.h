// Turning the numbers read from a text into a date: shared by the typed form
// and the locale's own form, so that both read years and dates alike.
#pragma once

#include <optional>

#include "time/stamp.h"

namespace velmaron {

// One or two written digits name the year within 50 years of currentYear.
// A locale that counts years in another era writes them eraOffset higher.
inline int FullYear(int value, int digits, int currentYear, int eraOffset) {
  if (digits > 2) return value - eraOffset;
  const int windowStart = currentYear + eraOffset - 50;
  return windowStart + ((value - windowStart) % 100 + 100) % 100 - eraOffset;
}

// The date when it exists in years 1 to 9999.
inline std::optional<TStamp> RealDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return EncodeDate(year, month, day);
}

}  // namespace velmaron
