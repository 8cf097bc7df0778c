#include "front/progress_line.h"

#include <utility>

#include "text/utf8_bytes.h"

namespace velmaron {

std::size_t TextWidth(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) width += !IsUtf8Continuation(static_cast<unsigned char>(c));
  return width;
}

std::string TailOfWidth(const std::string& text, std::size_t width) {
  if (TextWidth(text) <= width) return text;
  static constexpr std::string_view kEllipsis = "...";
  if (width <= kEllipsis.size()) return std::string(kEllipsis.substr(0, width));
  std::size_t start = text.size();
  for (std::size_t kept = 0; kept < width - kEllipsis.size();) {
    --start;
    // A character is counted at its first byte, so none is cut in two.
    if (!IsUtf8Continuation(static_cast<unsigned char>(text[start]))) ++kept;
  }
  return std::string(kEllipsis) + text.substr(start);
}

ProgressLine::ProgressLine(Reporter& printer, ProgressTerminal terminal, Clock clock)
    : printer_(printer), terminal_(std::move(terminal)), clock_(std::move(clock)) {
  start_ = clock_();
  nextDraw_ = start_ + kQuietStart;
}

void ProgressLine::Entering(const std::string& path) {
  printer_.Entering(path);
  MaybeDraw(path);
}

void ProgressLine::Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) {
  ++done_;
  // A listing's line goes where the progress line stood; the run writes none.
  if (printer_.ListsEachDirectory()) Erase();
  printer_.Set(path, time, unchanged, before);
  MaybeDraw(path);
}

void ProgressLine::NotSet(const std::string& path, std::uint32_t code, const std::string& reason) {
  ++done_;
  Erase();
  printer_.NotSet(path, code, reason);
}

void ProgressLine::Unreachable(const std::string& path, const std::string& reason) {
  Erase();
  printer_.Unreachable(path, reason);
}

void ProgressLine::Erase() {
  if (shownWidth_ == 0) return;
  terminal_.Write("\r" + std::string(shownWidth_, ' ') + "\r");
  shownWidth_ = 0;
}

void ProgressLine::MaybeDraw(const std::string& path) {
  const auto now = clock_();
  if (now < nextDraw_) return;
  nextDraw_ = now + kRedrawEvery;
  const std::string text = Text(path);
  const std::size_t width = TextWidth(text);
  // Blanks over what a longer line before left; the cursor stays at the end.
  const std::size_t blanks = shownWidth_ > width ? shownWidth_ - width : 0;
  terminal_.Write("\r" + text + std::string(blanks, ' '));
  shownWidth_ = width + blanks;
}

// "<n> directories done  <path>", one column short of the terminal's width so
// that it never wraps.
std::string ProgressLine::Text(const std::string& path) const {
  const std::string head = std::to_string(done_) + " directories done  ";
  const std::size_t columns = terminal_.Columns > 1 ? terminal_.Columns - 1 : 1;
  if (head.size() >= columns) return TailOfWidth(head, columns);
  const std::string name = EscapedName(path);
  return head + TailOfWidth(name, columns - head.size());
}

}  // namespace velmaron
