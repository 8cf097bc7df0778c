// The printers the walk reports to: the run's own terse lines, or the
// listing of /L; both name every failure on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reporter.h"
#include "platform/console/console.h"
#include "platform/console/diagnostics.h"
#include "timetext/date_format.h"
#include "timetext/settings.h"

namespace velmaron {

// The run: "Error <N>" on standard output for each directory that keeps its
// time, nothing for one that was set. Its output may go away: the times are
// still set.
class RunPrinter : public Reporter {
 public:
  RunPrinter(Console& console, Diagnostics& errors) : con_(console), err_(errors) {}
  void Entering(const std::string&) override {}
  void Set(const std::string&, const TMoment&, bool, const TMoment&) override {}
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Unreachable(const std::string& path, const std::string& reason) override { err_.Report(path, reason); }
  bool Stopped() const override { return false; }

 protected:
  Console& con_;
  Diagnostics& err_;
};

// /L, one line per directory the run would set:
//   "<time>  was <old>  <path>"  the time it would get, and the one it has
//   "<time>  =<path>"            the time it already has
//   "Error <N>  <path>"   what the run would report for it
// The time is the settings' short date, its year in full, and long time (as
// the usage screen's hint, where a year of two digits would hide the
// century), read in local time from the very instant the run would set; a local
// time that occurs twice (the hour repeated when summer time ends) is followed
// by its offset from UTC, "<date> <time> +0200", so that the two stay apart.
// A path is escaped as on standard error, and quoted when it begins with "="
// itself. The time a directory has is written alike, "-" where it lies
// outside 1980..2107 or could not be read. The listing ends when its reader
// has gone.
class ListPrinter : public RunPrinter {
 public:
  ListPrinter(Console& console, Diagnostics& errors, const TFormatSettings& settings)
      : RunPrinter(console, errors),
        settings_(settings),
        datePicture_(WithFullYear(settings.ShortDateFormat)) {}
  void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) override;
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override;
  bool ListsEachDirectory() const override { return true; }
  bool Stopped() const override { return con_.ReaderGone(); }

 private:
  void WriteLine(const std::string& head, std::string_view marker, const std::string& path);
  std::string TimeText(const TMoment& time) const;
  const TFormatSettings settings_;
  const std::string datePicture_;
};

}  // namespace velmaron
