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

int SharedDisk::FindFirst(const std::string& dir, std::uint32_t attrs, EntryTimes times, TSearchRec& rec) {
  return Alone([&] { return disk_.FindFirst(dir, attrs, times, rec); });
}

int SharedDisk::FindNext(TSearchRec& rec) {
  return Alone([&] { return disk_.FindNext(rec); });
}

void SharedDisk::FindClose(TSearchRec& rec) {
  Alone([&] {
    disk_.FindClose(rec);
    return 0;
  });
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
