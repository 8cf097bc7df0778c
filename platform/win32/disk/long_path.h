// Paths as the wide Win32 calls take them: absolute, and in the \\?\ form,
// which lifts the limit of 260 characters and takes every name as it is.
#pragma once

#include <string>

namespace velmaron {

// A path as a user means it when typing it (as cmd and Explorer read it):
// made absolute, "." and ".." resolved, trailing dots and blanks cut off, a
// reserved name ("NUL", "COM1") a device, in the \\?\ form (a device in the
// \\.\ one). A path already in the \\?\ form is taken exactly as written.
std::wstring TypedPath(const std::string& path);

class LongPaths {
 public:
  LongPaths() = default;
  // The named directory is read once as typed; that reading is the base.
  explicit LongPaths(const std::string& named);

  // The \\?\ form of a path the program uses. The walk names every path as
  // the named directory, "\" and the names the listing gave below it: those
  // names are joined to the base exactly as given, because the typed reading
  // would cut off a trailing dot or blank and turn "CON" or "aux.txt" into a
  // device, and so reach another folder or none. Any other path is read as
  // typed.
  std::wstring Of(const std::string& path) const;
  // Whether the path is the named directory or lies below it.
  bool IsBelowNamed(const std::string& path) const;
  // The named directory as the program was given it.
  const std::string& AsTyped() const { return named_; }
  // The named directory's own form.
  const std::wstring& Named() const { return namedFull_; }

 private:
  std::string named_;       // as the program was given it; empty: no base
  std::wstring namedFull_;  // its \\?\ form
  std::wstring namedDir_;   // the same, ending in a separator
};

}  // namespace velmaron
