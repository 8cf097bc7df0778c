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
  void AppendChild(std::string& dir, const std::string& name) const override;
  THandle OpenDirectory(const std::string& dir) override;
  int SetLastWriteTime(THandle handle, const TMoment& moment) override;
  TMoment GetLastWriteTime(THandle handle) override;
  std::uint32_t NoDateError() const override;
  std::uint32_t LastError() const override { return lastError_; }
  std::string ErrorText(std::uint32_t code) const override;
  bool IsResourceLimit(std::uint32_t code) const override { return disk_.IsResourceLimit(code); }
  void CloseHandle(THandle handle) override;

 private:
  class SharedListing;
  // Runs call on the shared disk alone, and keeps its error as this worker's.
  template <typename Call>
  auto Alone(Call call);

  DiskInterface& disk_;
  std::mutex& mutex_;
  const unsigned maxPause_;
  unsigned seed_;
  std::uint32_t lastError_ = 0;
};

}  // namespace velmaron::testing
