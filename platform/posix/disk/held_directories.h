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

// A directory as its parent knows it: the parent's identity and the name in
// it; the named directory has no parent, and its name is the path it was
// named by. Short however deep the directory lies, unlike its path.
struct HeldKey {
  dev_t parentDev = 0;
  ino_t parentIno = 0;
  std::string name;
  bool operator==(const HeldKey& other) const = default;
};

struct HeldKeyHash {
  std::size_t operator()(const HeldKey& key) const {
    const std::size_t name = std::hash<std::string>{}(key.name);
    return name ^ (std::hash<std::uint64_t>{}(static_cast<std::uint64_t>(key.parentIno) * 31 +
                                              static_cast<std::uint64_t>(key.parentDev))
                   << 1);
  }
};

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

  // Holds a descriptor of its own for the directory at key, reached by the
  // walk as the directory fd (identity dev and ino) and listed, unless it is
  // held already or as many as may be are.
  void Keep(const HeldKey& key, int fd, dev_t dev, ino_t ino, std::shared_ptr<const Listing> listing);
  // The directory held for key, null when none is; it stays open as long as
  // the caller keeps it, whoever forgets it meanwhile.
  std::shared_ptr<const Held> Find(const HeldKey& key) const;
  // The walk is done with the directory at key.
  void Forget(const HeldKey& key);

 private:
  const std::size_t most_;
  mutable std::mutex mutex_;
  std::unordered_map<HeldKey, std::shared_ptr<const Held>, HeldKeyHash> held_;
};

}  // namespace velmaron
