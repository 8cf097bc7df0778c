#include "support/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace velmaron::testing {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  // mkdtemp picks a name no other run holds, even one of the same test at the same time.
  const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace velmaron::testing
