// Whether a directory is "/" itself, however it is spelled ("//", "/..",
// "/./", a link to it): the same device and inode as "/".
#include <sys/stat.h>

#include "platform/host.h"

namespace velmaron {

bool NamesFileSystemRoot(const std::string& dir) {
  struct stat named, root;
  return stat(dir.c_str(), &named) == 0 && stat("/", &root) == 0 && named.st_dev == root.st_dev &&
         named.st_ino == root.st_ino;
}

}  // namespace velmaron
