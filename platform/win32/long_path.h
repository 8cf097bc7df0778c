// Paths as the wide Win32 calls take them: absolute, normalised, and in the
// \\?\ form, which lifts the limit of 260 characters.
#pragma once

#include <string>

namespace velmaron {

class LongPaths {
 public:
  // The \\?\ form of a UTF-8 path as the program spells it. A device
  // (\\.\ form, "NUL", "COM1") stays a device path.
  std::wstring Of(const std::string& path);

 private:
  // The walk names every path as the named directory, "\" and names below it.
  // Only the named directory goes through the system's normalisation, once;
  // the names below it are taken as they are, so that one ending in a dot or
  // a blank (which the normalisation would cut off) is still found.
  bool ExtendsBase(const std::string& path) const;
  std::string base_;
  std::wstring baseFull_;  // its \\?\ form
  std::wstring baseDir_;   // the same, ending in a separator
};

}  // namespace velmaron
