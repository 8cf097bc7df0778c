/*
 * Forwards each listing to the real disk with the names to leave out added to its request; Owning
 * also keeps that disk alive.
 */
#include "engine/leaving_out_disk.h"

namespace velmaron {

int LeavingOutDisk::List(const std::string& dir, const ListingRequest& request,
                         std::unique_ptr<EntryListing>& listing) {
  // A copy, so the caller's request stays untouched.
  ListingRequest leaving = request;
  leaving.leftOut = &leftOut_;
  return real_.List(dir, leaving, listing);
}

std::unique_ptr<DiskInterface> LeavingOutDisk::Owning(std::unique_ptr<DiskInterface> real,
                                                      const NameTest& leftOut) {
  if (!real) return nullptr;
  return std::unique_ptr<DiskInterface>(new LeavingOutDisk(std::move(real), leftOut));
}

}  // namespace velmaron
