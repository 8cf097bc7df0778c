// The directories a parallel walk has searched and not yet set, each held
// open by a descriptor that every worker may start from: a worker that takes
// up a directory another one found goes on from there, rather than walking
// down from the named directory again (a round trip for every level on a
// share). Bounded: past its share of descriptors a directory is simply not
// held, and is reached the long way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmaron {

// An entry of a directory as it was read once, in the order of the search.
struct ListedEntry {
  std::string name;
  unsigned char type;              // a d_type value; DT_UNKNOWN asks for an lstat
  std::uint8_t windowsAttributes;  // faHidden, faSysFile where the file system keeps them
};
using Listing = std::vector<ListedEntry>;

class HeldDirectories {
 public:
  struct Held {
    int fd;
    dev_t dev;
    ino_t ino;
    // Its entries as the search read them, which its setting reads again.
    std::shared_ptr<const Listing> listing;
    Held(int fd, dev_t dev, ino_t ino, std::shared_ptr<const Listing> listing)
        : fd(fd), dev(dev), ino(ino), listing(std::move(listing)) {}
    ~Held();
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
  };

  explicit HeldDirectories(std::size_t most) : most_(most) {}

  // Holds a descriptor of its own for the directory at path, reached by the
  // walk as the directory fd (identity dev and ino) and listed, unless it is
  // held already or as many as may be are.
  void Keep(const std::string& path, int fd, dev_t dev, ino_t ino, std::shared_ptr<const Listing> listing);
  // The directory held for path, null when none is; it stays open as long as
  // the caller keeps it, whoever forgets it meanwhile.
  std::shared_ptr<const Held> Find(const std::string& path) const;
  // The walk is done with path.
  void Forget(const std::string& path);

 private:
  const std::size_t most_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const Held>> held_;
};

}  // namespace velmaron
