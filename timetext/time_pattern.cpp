/*
 * open_ holds the indices of the Optional pieces whose groups are still open. Close sets such a
 * piece's End once its group's pieces are added.
 */
#include "timetext/time_pattern.h"

#include <utility>

namespace velmaron {

PatternBuilder& PatternBuilder::Add(Piece piece) {
  pattern_.Pieces.push_back(std::move(piece));
  return *this;
}

PatternBuilder& PatternBuilder::Open() {
  open_.push_back(pattern_.Pieces.size());
  return Add(PieceOf(PieceKind::Optional));
}

PatternBuilder& PatternBuilder::Close() {
  // End is the current size, the index just past the group's last piece.
  pattern_.Pieces[open_.back()].End = pattern_.Pieces.size();
  open_.pop_back();
  return *this;
}

Pattern PatternBuilder::Build(bool blanksBetween) {
  while (!open_.empty()) Close();
  pattern_.BlanksBetween = blanksBetween;
  return std::move(pattern_);
}

}  // namespace velmaron
