// What the fields of a form written field by field come to (the locale's own
// strftime forms, the forms programs write in every locale): a date from its
// day, month and year, a time from its clock, and the zone the text names.
#pragma once

#include <optional>

#include "timetext/pattern_matcher.h"

namespace velmaron {

class FieldsMeaning : public Meaning {
 public:
  FieldsMeaning(const FormShape& shape, const TFormatSettings& settings, int currentYear)
      : shape_(shape), settings_(settings), currentYear_(currentYear) {}

  std::optional<StampReading> Of(const FieldValues& values) const override;

 private:
  std::optional<TStamp> DateOf(const FieldValues& values) const;
  std::optional<int> YearOf(const FieldValues& values) const;
  std::optional<TStamp> TimeOf(const FieldValues& values) const;

  const FormShape& shape_;
  const TFormatSettings& settings_;
  int currentYear_;
};

}  // namespace velmaron
