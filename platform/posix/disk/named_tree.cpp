/*
 * Hands back a POSIX tree, which opens `dir` at construction, as the common NamedTree.
 */
#include "platform/posix/disk/named_tree.h"

namespace velmaron {

std::unique_ptr<NamedTree> OpenNamedTree(const std::string& dir) {
  return std::make_unique<PosixNamedTree>(dir);
}

}  // namespace velmaron
