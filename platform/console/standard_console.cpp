#include "platform/console/standard_console.h"

#include <utility>

namespace velmaron {

StandardConsole::StandardConsole(std::unique_ptr<ConsoleDevice> device, std::unique_ptr<StdinDevice> input)
    : device_(std::move(device)),
      output_(
          [this](const char* data, std::size_t size) { device_->WriteOutput(std::string_view(data, size)); },
          device_->OutputIsConsole(), device_->LineEnd()),
      stdin_(std::move(input)),
      // The reader hands back what a line did not use, so that the next
      // reader of the input gets it.
      input_([this](char* buffer, std::size_t capacity) { return stdin_.Read(buffer, capacity); },
             [this](std::size_t unused) { stdin_.Leave(unused); }) {}

}  // namespace velmaron
