// What each kind of piece reads at a place in a text: every reading it
// allows, each with the fields it fills.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "timetext/field_values.h"
#include "timetext/settings.h"
#include "timetext/time_pattern.h"

namespace velmaron {

struct FieldSetting {
  TimeField Field = TimeField::Count;  // Count: none
  int Value = 0;
};

struct Candidate {
  std::size_t End = 0;
  int Digits = 0;
  // Two at most: the zone words after a typed time name an offset and a zone.
  std::array<FieldSetting, 2> Fills{};
};

struct ReadingPlace {
  const std::string& Text;
  const TFormatSettings& Settings;
  const FieldValues& Values;
  std::size_t Start = 0;  // where the piece before ended
  std::size_t Pos = 0;    // past the blanks, where the pattern skips them
};

// Adds the readings of the piece at the place to out; none when it does not
// stand there.
void CandidatesOf(const Piece& piece, const ReadingPlace& at, std::vector<Candidate>& out);

}  // namespace velmaron
