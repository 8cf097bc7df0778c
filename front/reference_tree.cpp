#include "front/reference_tree.h"

namespace velmaron {
namespace {

// The error of a path that does not lie below the walked directory; the
// walk never asks for one.
constexpr std::uint32_t kNoTwin = 2;

}  // namespace

std::uint32_t ReferenceTree::TimeOf(const std::string& dir, TMoment& time) const {
  if (dir.compare(0, walked_.size(), walked_) != 0) return kNoTwin;
  const GateLock lock(gate_);
  DiskInterface& disk = reference_->Disk();
  // What follows the walked directory's name, without the separator the
  // walk put before it (none after a name that ends in one): the same names
  // below REF.
  std::string probe = walked_;
  disk.AppendChild(probe, "x");
  const std::size_t from = probe.size() - 1;
  std::string twin = referenceName_;
  if (from < dir.size()) disk.AppendChild(twin, dir.substr(from));
  std::unique_ptr<OpenedDirectory> opened;
  DirectoryState state;
  std::uint32_t error = disk.Open(twin, opened);
  if (error == 0) error = opened->ReadState(state);
  if (error == 0) time = state.LastWrite;
  return error;
}

}  // namespace velmaron
