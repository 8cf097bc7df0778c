// The directory a run is named on, on POSIX: held open by the disk of the
// run's own thread, and reached from there by the disks of its workers.
#pragma once

#include <memory>
#include <string>

#include "platform/disk_interface.h"
#include "platform/posix/disk/disk.h"

namespace velmaron {

class PosixNamedTree final : public NamedTree {
 public:
  explicit PosixNamedTree(const std::string& dir, std::size_t maxOpenLevels = PosixDisk::kOpenLevels)
      : disk_(maxOpenLevels) {
    disk_.HoldNamed(dir);
  }

  DiskInterface& Disk() override { return disk_; }
  std::size_t WalkThreads() const override { return disk_.WalkThreads(); }
  bool IsFileSystemRoot() const override { return disk_.NamedIsFileSystemRoot(); }
  void StayOnFileSystem() override { disk_.StayOnFileSystem(); }
  std::unique_ptr<DiskInterface> WorkerDisk(std::size_t workers) override {
    return disk_.WorkerDisk(workers);
  }

  // The disk of the run's own thread as the POSIX disk it is (for tests).
  PosixDisk& Posix() { return disk_; }

 private:
  PosixDisk disk_;
};

}  // namespace velmaron
