// The progress line: on a terminal, a run that has lasted more than a second
// shows how many directories are done and where the walk is, redrawn a few
// times a second on one line of standard error that is erased before any
// other line is written and at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/reporter.h"
#include "text/escaped_name.h"

namespace velmaron {

struct ProgressTerminal {
  std::function<void(std::string_view bytes)> Write;  // standard error, as it is
  std::size_t Columns = 80;
};

// Passes every report on to the printer it stands in front of.
class ProgressLine : public Reporter {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kQuietStart{1000};
  static constexpr std::chrono::milliseconds kRedrawEvery{250};

  ProgressLine(Reporter& printer, ProgressTerminal terminal, Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine() override { Erase(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Entering(const std::string& path) override;
  void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) override;
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Unreachable(const std::string& path, const std::string& reason) override;
  bool ListsEachDirectory() const override { return printer_.ListsEachDirectory(); }
  bool Stopped() const override { return printer_.Stopped(); }
  // Leaves the line empty, the cursor at its start.
  void Erase();

 private:
  void MaybeDraw(const std::string& path);
  std::string Text(const std::string& path) const;

  Reporter& printer_;
  ProgressTerminal terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, nextDraw_;
  std::size_t done_ = 0;
  std::size_t shownWidth_ = 0;  // columns the line on screen takes, 0 when none
};

// The columns a text takes: one per UTF-8 character.
std::size_t TextWidth(std::string_view text);

// The text cut to its last `width` columns, "..." in front, when it is wider.
std::string TailOfWidth(const std::string& text, std::size_t width);

}  // namespace velmaron
