// One test disk walked by several threads: each worker gets a SharedDisk in
// front of the same disk, which takes one call at a time, after a pause that
// shuffles the order in which the workers come.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/disk_interface.h"

namespace velmaron::testing {

class SharedDisk : public DiskInterface {
 public:
  // Each call waits a pseudo-random 0..maxPauseMicros first (seeded per disk).
  SharedDisk(DiskInterface& disk, std::mutex& mutex, unsigned maxPauseMicros, unsigned seed)
      : disk_(disk), mutex_(mutex), maxPause_(maxPauseMicros), seed_(seed * 2654435761u + 1) {}

  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override;
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override;
  void AppendChild(std::string& dir, const std::string& name) const override;
  std::string ErrorText(std::uint32_t code) const override;
  bool IsResourceLimit(std::uint32_t code) const override { return disk_.IsResourceLimit(code); }

 private:
  class SharedListing;
  class SharedDirectory;
  // Runs call on the shared disk alone.
  template <typename Call>
  auto Alone(Call call);
  // Lets go of what a worker holds of the shared disk alone as well.
  template <typename Held>
  void CloseAlone(std::unique_ptr<Held>& held);

  DiskInterface& disk_;
  std::mutex& mutex_;
  const unsigned maxPause_;
  unsigned seed_;
};

}  // namespace velmaron::testing
