// A console that records what the program writes and serves scripted input.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console/console.h"

namespace velmaron::testing {

class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(std::string input = {}) : input_(std::move(input)) {}
  void Write(std::string_view text) override { output += text; }
  void EndLine() override { output += "\r\n"; }
  void Flush() override {}
  std::string ReadLine() override {
    ++linesRead;
    const auto end = input_.find('\n');
    std::string line = input_.substr(0, end);
    input_.erase(0, end == std::string::npos ? input_.size() : end + 1);
    return line;
  }
  bool InputLineCut() const override { return cut; }
  std::uint32_t InputError() const override { return linesRead > 0 ? inputError : 0; }
  // The reader goes once it has had readerLines lines.
  bool ReaderGone() const override {
    std::size_t lines = 0;
    for (std::size_t at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", at + 2))
      ++lines;
    return lines >= readerLines;
  }
  void Beep() override { ++beeps; }

  std::string output;
  int beeps = 0;
  int linesRead = 0;
  bool cut = false;              // what InputLineCut says
  std::uint32_t inputError = 0;  // what InputError says once a line was read
  std::size_t readerLines = SIZE_MAX;

 private:
  std::string input_;
};

}  // namespace velmaron::testing
