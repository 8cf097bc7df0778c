// The character set typed text is read in, which each system switches its
// own way (POSIX: the thread's locale; Windows: nothing to switch).
#pragma once

#include <string>

namespace velmaron {

// While it lives, the calling thread reads text in the character set of the
// named locale (the one whose words are compared), whatever LC_CTYPE says.
// An empty or unknown name leaves the thread as it is.
class TextLocaleScope {
 public:
  explicit TextLocaleScope(const std::string& localeName);
  ~TextLocaleScope();
  TextLocaleScope(const TextLocaleScope&) = delete;
  TextLocaleScope& operator=(const TextLocaleScope&) = delete;

 private:
  void* locale_ = nullptr;
  void* previous_ = nullptr;
};

}  // namespace velmaron
