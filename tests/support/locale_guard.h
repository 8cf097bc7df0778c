// Sets the process's locale for the life of the object, and puts back the one
// it had.
#pragma once

#include <clocale>
#include <string>

namespace velmaron::testing {

class LocaleGuard {
 public:
  explicit LocaleGuard(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;
  // Whether the locale is installed, and so in force.
  bool Set() const { return set_; }

 private:
  std::string saved_;
  bool set_ = false;
};

}  // namespace velmaron::testing
