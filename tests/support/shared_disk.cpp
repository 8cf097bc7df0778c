/*
 * Puts each call on a wrapped disk behind one mutex that several SharedDisk objects share, after a
 * pseudo-random pause per call so workers reach the lock in a shuffled order. List and Open call
 * the inner disk under the lock, then wrap whatever it handed back, so a returned listing's Next
 * and a returned directory's set, read and restore calls take the lock too. The wrappers also
 * destroy the inner objects under the lock.
 */
#include "support/shared_disk.h"

#include <chrono>
#include <thread>

namespace velmaron::testing {

template <typename Call>
auto SharedDisk::Alone(Call call) {
  if (maxPause_ > 0) {
    // One step of a linear congruential generator kept per SharedDisk; the bits above the low
    // eight, taken modulo maxPause_ + 1, give a pause of 0 to maxPause_ microseconds inclusive,
    // e.g. 0..100 for 100.
    seed_ = seed_ * 1103515245u + 12345u;
    std::this_thread::sleep_for(std::chrono::microseconds((seed_ >> 8) % (maxPause_ + 1)));
  }
  // The pause comes before the lock, so a sleeping worker never holds the others up.
  const std::lock_guard<std::mutex> lock(mutex_);
  return call();
}

template <typename Held>
void SharedDisk::CloseAlone(std::unique_ptr<Held>& held) {
  // The inner object's destructor runs while the lock is held, like every other call on the shared
  // disk.
  Alone([&] {
    held.reset();
    return 0;
  });
}

// A listing of the shared disk, read and closed one call at a time as well.
class SharedDisk::SharedListing final : public EntryListing {
 public:
  SharedListing(SharedDisk& disk, std::unique_ptr<EntryListing> listing)
      : disk_(disk), listing_(std::move(listing)) {}
  // Closing the inner listing goes through the lock as well, so it cannot overlap another worker's
  // call.
  ~SharedListing() override { disk_.CloseAlone(listing_); }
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
  // The inner disk fills a local pointer, which is wrapped below only after the lock is let go.
  const int result = Alone([&] { return disk_.List(dir, request, shared); });
  // Cleared even when nothing came back, so the caller never keeps a listing from an earlier call.
  listing.reset();
  if (shared) listing = std::make_unique<SharedListing>(*this, std::move(shared));
  return result;
}

// Locks directly, with no pause: Alone changes seed_ and cannot be called from a const method.
void SharedDisk::AppendChild(std::string& dir, const std::string& name) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  disk_.AppendChild(dir, name);
}

// A directory of the shared disk, set, read and closed one call at a time as well.
class SharedDisk::SharedDirectory final : public OpenedDirectory {
 public:
  SharedDirectory(SharedDisk& disk, std::unique_ptr<OpenedDirectory> opened)
      : disk_(disk), opened_(std::move(opened)) {}
  ~SharedDirectory() override { disk_.CloseAlone(opened_); }
  std::uint32_t SetLastWriteTime(const TMoment& moment) override {
    return disk_.Alone([&] { return opened_->SetLastWriteTime(moment); });
  }
  std::uint32_t ForeseenRefusal(const TMoment& moment) override {
    return disk_.Alone([&] { return opened_->ForeseenRefusal(moment); });
  }
  std::uint32_t RestoreLastWriteTime(const TInstant& time) override {
    return disk_.Alone([&] { return opened_->RestoreLastWriteTime(time); });
  }
  std::uint32_t ReadState(DirectoryState& state) override {
    return disk_.Alone([&] { return opened_->ReadState(state); });
  }

 private:
  SharedDisk& disk_;
  std::unique_ptr<OpenedDirectory> opened_;
};

std::uint32_t SharedDisk::Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) {
  std::unique_ptr<OpenedDirectory> shared;
  const std::uint32_t result = Alone([&] { return disk_.Open(dir, shared); });
  opened.reset();
  if (shared) opened = std::make_unique<SharedDirectory>(*this, std::move(shared));
  return result;
}

std::string SharedDisk::ErrorText(std::uint32_t code) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return disk_.ErrorText(code);
}

}  // namespace velmaron::testing
