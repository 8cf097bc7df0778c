#include "support/shared_disk.h"

#include <chrono>
#include <thread>

namespace velmaron::testing {

template <typename Call>
auto SharedDisk::Alone(Call call) {
  if (maxPause_ > 0) {
    seed_ = seed_ * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::microseconds((seed_ >> 8) % (maxPause_ + 1)));
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  auto result = call();
  lastError_ = disk_.LastError();
  return result;
}

// A listing of the shared disk, read and closed one call at a time as well.
class SharedDisk::SharedListing final : public EntryListing {
 public:
  SharedListing(SharedDisk& disk, std::unique_ptr<EntryListing> listing)
      : disk_(disk), listing_(std::move(listing)) {}
  ~SharedListing() override {
    disk_.Alone([&] {
      listing_.reset();
      return 0;
    });
  }
  int Next(TSearchRec& rec) override {
    return disk_.Alone([&] { return listing_->Next(rec); });
  }

 private:
  SharedDisk& disk_;
  std::unique_ptr<EntryListing> listing_;
};

int SharedDisk::List(const std::string& dir, const ListingRequest& request,
                     std::unique_ptr<EntryListing>& listing) {
  std::unique_ptr<EntryListing> shared;
  const int result = Alone([&] { return disk_.List(dir, request, shared); });
  listing.reset();
  if (shared) listing = std::make_unique<SharedListing>(*this, std::move(shared));
  return result;
}

void SharedDisk::AppendChild(std::string& dir, const std::string& name) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  disk_.AppendChild(dir, name);
}

THandle SharedDisk::OpenDirectory(const std::string& dir) {
  return Alone([&] { return disk_.OpenDirectory(dir); });
}

int SharedDisk::SetLastWriteTime(THandle handle, const TMoment& moment) {
  return Alone([&] { return disk_.SetLastWriteTime(handle, moment); });
}

TMoment SharedDisk::GetLastWriteTime(THandle handle) {
  return Alone([&] { return disk_.GetLastWriteTime(handle); });
}

std::uint32_t SharedDisk::NoDateError() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return disk_.NoDateError();
}

std::string SharedDisk::ErrorText(std::uint32_t code) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return disk_.ErrorText(code);
}

void SharedDisk::CloseHandle(THandle handle) {
  Alone([&] {
    disk_.CloseHandle(handle);
    return 0;
  });
}

}  // namespace velmaron::testing
