// The process's console over what one system does for it: the output buffer,
// the line bookkeeping of standard input and the questions the program asks
// are the same everywhere.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/stdin_line.h"

namespace velmaron {

// Standard output and the beep as one system has them.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;
  // Writes bytes on standard output as they are; a failed write is given up.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Whether someone watches standard output, so that each line goes out at
  // its end; asked once, at the start.
  virtual bool OutputIsConsole() const = 0;
  // How a line of text ends here, so that the lines feed the system's own
  // tools (`read` in a shell keeps a CR). The program has always ended its
  // lines with CR LF, and Windows keeps that.
  virtual std::string_view LineEnd() const { return "\r\n"; }
  // Whether a write failed because standard output's reader has gone.
  virtual bool ReaderGone() const = 0;
  virtual void Beep() = 0;
  // A line of standard input's bytes as the program's UTF-8 text.
  virtual std::string InputText(std::string bytes) const = 0;
};

class StandardConsole final : public Console {
 public:
  StandardConsole(std::unique_ptr<ConsoleDevice> device, std::unique_ptr<StdinDevice> input);
  ~StandardConsole() override { output_.Flush(); }
  StandardConsole(const StandardConsole&) = delete;
  StandardConsole& operator=(const StandardConsole&) = delete;

  void Write(std::string_view text) override { output_.Write(text); }
  void EndLine() override { output_.EndLine(); }
  void EndRecord() override { output_.EndWith(std::string_view("\0", 1)); }
  void Flush() override { output_.Flush(); }
  std::string ReadLine() override { return device_->InputText(input_.ReadLine()); }
  bool InputLineCut() const override { return input_.Cut(); }
  std::uint32_t InputError() const override { return stdin_.Error(); }
  bool ReaderGone() const override { return device_->ReaderGone(); }
  void Beep() override { device_->Beep(); }

 private:
  std::unique_ptr<ConsoleDevice> device_;
  BufferedOutput output_;
  StdinLine stdin_;
  LineReader input_;
};

}  // namespace velmaron
