// --reference REF: the twin tree each directory's time comes from. REF is
// opened once, as the named directory is, and only read: each twin is
// reached from that opening, never through a link, and a directory renamed
// into its place meanwhile is never read.
#pragma once

#include <memory>
#include <string>

#include "engine/twin_times.h"
#include "platform/disk_interface.h"
#include "platform/worker_threads.h"

namespace velmaron {

class ReferenceTree final : public TwinTimes {
 public:
  // walked: the directory the run walks, as its paths begin; reference: the
  // twin tree opened on REF.
  ReferenceTree(std::string walked, std::string referenceName, std::unique_ptr<NamedTree> reference)
      : walked_(std::move(walked)),
        referenceName_(std::move(referenceName)),
        reference_(std::move(reference)) {}

  // The walk's threads take turns: the tree's disk serves one at a time.
  std::uint32_t TimeOf(const std::string& dir, TMoment& time) const override;

 private:
  const std::string walked_;
  const std::string referenceName_;
  const std::unique_ptr<NamedTree> reference_;
  mutable WorkGate gate_;
};

}  // namespace velmaron
