// /L for a script (--format=iso|epoch, -0): one record per directory the run
// would set, in the run's order, its fields parted by one blank:
//
//   TIME MARK PATH
//
//   TIME  the time the directory would get: ISO 8601 with the offset from UTC
//         (2019-11-27T20:54:40+01:00) or seconds since 1970 UTC
//         (1574884480); "-" when it has no time to take
//   MARK  "+" it would change, "=" it holds that very instant already,
//         "E<N>" the run would report Error N for it and keep its time
//   PATH  as the run opens it; always the last field, so a new field goes
//         before it
//
// Under -0 each record ends with a NUL byte and the path is written as it is
// (no name holds a NUL); otherwise each record is a line and the path is
// escaped as on standard error, so that one line is one directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "front/options.h"
#include "front/printers.h"

namespace velmaron {

class RecordPrinter : public RunPrinter {
 public:
  RecordPrinter(Console& console, Diagnostics& errors, ListFormat format, bool nullEnded)
      : RunPrinter(console, errors), format_(format), nullEnded_(nullEnded) {}
  void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) override;
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override;
  bool ListsEachDirectory() const override { return true; }
  bool Stopped() const override { return con_.ReaderGone(); }

 private:
  std::string TimeField(const TMoment& time) const;
  void WriteRecord(const std::vector<std::string>& fields, const std::string& path);
  const ListFormat format_;
  const bool nullEnded_;
};

// A moment's local reading in ISO 8601 with its offset: 2019-11-27T20:54:40+01:00.
std::string IsoTimeText(const TMoment& time);

}  // namespace velmaron
