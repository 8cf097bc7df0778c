// What a pattern's pieces have read so far: a value, and its digit count, for
// each field.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "timetext/time_pattern.h"

namespace velmaron {

struct FieldValue {
  int Value = 0;
  int Digits = 0;  // as written, leading zeros included; 0 for words
};

using FieldValues = std::array<std::optional<FieldValue>, static_cast<std::size_t>(TimeField::Count)>;

inline std::optional<FieldValue>& Slot(FieldValues& values, TimeField field) {
  return values[static_cast<std::size_t>(field)];
}

inline std::optional<int> ValueOf(const FieldValues& values, TimeField field) {
  const std::optional<FieldValue>& slot = values[static_cast<std::size_t>(field)];
  if (!slot) return std::nullopt;
  return slot->Value;
}

}  // namespace velmaron
