// A directory of the parallel walk, and the path a worker builds for the
// directories it works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/recorded_events.h"
#include "engine/settled_times.h"
#include "engine/walk_order.h"
#include "platform/disk_interface.h"

namespace velmaron {

// A directory keeps its own name, not its path: a chain of directories
// costs memory in proportion to its depth. Its path is built where it is
// needed, from the one a thread built before (WorkerPath).
struct WalkNode {
  std::string name;          // the whole path for the named directory
  std::uint64_t serial = 0;  // never the same for two directories of a walk
  WalkNode* parent = nullptr;
  std::uint32_t index = 0;                          // among its parent's children
  std::uint32_t depth = 0;                          // levels below the named directory
  std::vector<std::unique_ptr<WalkNode>> children;  // in the order of the search
  std::size_t unsettledChildren = 0;
  int searchError = 0;
  bool searched = false;
  bool allowed = false;  // within the window of directories that may be set
  bool queued = false;   // its settling is under way
  bool settled = false;
  std::unique_ptr<SettledTimes> settledChildren;  // those set so far, when its time comes from them
  std::unique_ptr<RecordedEvents> reports;        // what settling it said, once it is set
  std::exception_ptr error;

  OrderPlace place;           // where the sequential walk reaches it among those found
  std::size_t heldBytes = 0;  // what its reports hold, until they are told

  WalkNode() = default;
  WalkNode(const WalkNode&) = delete;
  WalkNode& operator=(const WalkNode&) = delete;
  // A walk that ends early lets go of what is left of the tree without a
  // frame of stack a level, whatever its shape, and without allocating: the
  // directories still to be let go of are chained through their parent
  // pointers, which nothing reads any more.
  ~WalkNode() {
    WalkNode* left = nullptr;
    const auto keep = [&left](std::vector<std::unique_ptr<WalkNode>>& nodes) {
      for (std::unique_ptr<WalkNode>& node : nodes) {
        if (!node) continue;  // reported and let go of already
        node->parent = left;
        left = node.release();
      }
      nodes.clear();
    };
    keep(children);
    while (left != nullptr) {
      WalkNode* const node = left;
      left = node->parent;
      keep(node->children);
      delete node;
    }
  }
};

// One path per worker, moved from the directory it worked on last to the
// next: a worker mostly goes on one level down (the first subdirectory of one
// it searched) or up (the parent of one it settled), a name appended or cut.
// Directories on the path are known by their serial numbers, never by their
// addresses: one the output has passed may be gone and its memory taken by
// another.
class WorkerPath {
 public:
  explicit WorkerPath(const DiskInterface& disk) : disk_(disk) {}
  // The path of node, which is this worker's task: it and its parents stay
  // while the task runs.
  const std::string& To(const WalkNode& node) {
    std::vector<const WalkNode*> below;
    const WalkNode* on = &node;
    while (on != nullptr && !(on->depth < way_.size() && way_[on->depth].serial == on->serial)) {
      below.push_back(on);
      on = on->parent;
    }
    if (on == nullptr) {
      way_.clear();
      path_.clear();
    } else {
      way_.resize(on->depth + 1);
      path_.resize(way_.back().end);
    }
    for (auto n = below.rbegin(); n != below.rend(); ++n) {
      if ((*n)->parent == nullptr) {
        path_ = (*n)->name;
      } else {
        disk_.AppendChild(path_, (*n)->name);
      }
      way_.push_back(Step{(*n)->serial, path_.size()});
    }
    return path_;
  }

 private:
  struct Step {
    std::uint64_t serial;
    std::size_t end;  // where its path ends in path_
  };
  const DiskInterface& disk_;
  std::string path_;
  std::vector<Step> way_;
};

}  // namespace velmaron
