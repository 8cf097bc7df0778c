// A folder of its own under the system's temporary directory for tests that
// need real directories; it goes, with everything in it, when the object does.
#pragma once

#include <filesystem>
#include <string>

namespace velmaron::testing {

class ScratchFolder {
 public:
  // prefix: the start of the folder's name, so that a folder left behind by a
  // killed run says which test made it.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velmaron::testing
