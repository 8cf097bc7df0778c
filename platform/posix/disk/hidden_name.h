// On a POSIX system a name is hidden by convention, not by an attribute: ls,
// shells and file managers leave out every entry whose name begins with a dot.
#pragma once

#include <string_view>

namespace velmaron {

// Whether `name` is hidden by its spelling alone, whatever attribute bits its
// file system may keep besides.
constexpr bool IsHiddenByName(std::string_view name) { return name.starts_with('.'); }

}  // namespace velmaron
