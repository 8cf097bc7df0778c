#include "engine/leaving_out_disk.h"

namespace velmaron {

int LeavingOutDisk::List(const std::string& dir, const ListingRequest& request,
                         std::unique_ptr<EntryListing>& listing) {
  ListingRequest leaving = request;
  leaving.leftOut = &leftOut_;
  return real_.List(dir, leaving, listing);
}

// A worker of a parallel walk leaves out the same names.
std::unique_ptr<DiskInterface> LeavingOutDisk::WorkerDisk(const std::string& root, std::size_t workers) {
  std::unique_ptr<DiskInterface> real = real_.WorkerDisk(root, workers);
  if (!real) return nullptr;
  return std::unique_ptr<DiskInterface>(new LeavingOutDisk(std::move(real), leftOut_));
}

}  // namespace velmaron
