// Which file a handle leads to: its volume and its number there. The walk
// checks every folder it opens against what its parent's listing said, so a
// folder swapped for another (or for a link) between the two is refused.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>

namespace velmaron {

struct FileIdentity {
  bool Wide = false;  // the 128-bit number of newer systems, else the 64-bit one
  std::uint64_t Volume = 0;
  std::array<unsigned char, 16> Number{};
  bool operator==(const FileIdentity&) const = default;
};

// The identity in the width the system offers: the 128-bit number where it
// has it (Windows 8 on; ReFS needs all of it), else the 64-bit one.
bool IdentityOf(HANDLE handle, FileIdentity& identity);
// The identity in the given width, to be compared with one a listing gave.
bool IdentityOf(HANDLE handle, bool wide, FileIdentity& identity);

}  // namespace velmaron
