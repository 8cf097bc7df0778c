// The end of a walk that ran out of something the process or the system
// grants (descriptors, memory): what it could not read may be readable, so
// it is not passed over like a directory the user may not read.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace velmaron {

class WalkLimitReached : public std::exception {
 public:
  WalkLimitReached(std::string path, std::string reason)
      : path_(std::move(path)), reason_(std::move(reason)) {}
  const char* what() const noexcept override { return reason_.c_str(); }
  // The directory the walk stopped at, and the system's words for why.
  const std::string& Path() const { return path_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace velmaron
