// The printers the walk reports to: the run's own terse lines, or the
// listing of /L; both name every failure on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "engine/reporter.h"
#include "platform/console/console.h"
#include "platform/console/diagnostics.h"

namespace velmaron {

// The run: "Error <N>" on standard output for each directory that keeps its
// time, nothing for one that was set. Its output may go away: the times are
// still set.
class RunPrinter : public Reporter {
 public:
  RunPrinter(Console& console, Diagnostics& errors) : con_(console), err_(errors) {}
  void Entering(const std::string&) override {}
  void Set(const std::string&) override {}
  void Kept(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Failed(const std::string& path, const std::string& reason) override { err_.Report(path, reason); }
  void Listed(const std::string&, const std::string&, bool) override {}
  bool Stopped() const override { return false; }

 protected:
  Console& con_;
  Diagnostics& err_;
};

// /L, one line per directory the run would set:
//   "<time>  <path>"      the time it would get
//   "<time>  =<path>"     the time it already has
//   "Error <N>  <path>"   what the run would report for it
// A path is escaped as on standard error, and quoted when it begins with "="
// itself. The listing ends when its reader has gone.
class ListPrinter : public RunPrinter {
 public:
  using RunPrinter::RunPrinter;
  void Kept(const std::string& path, std::uint32_t code, const std::string& reason) override;
  void Listed(const std::string& time, const std::string& path, bool unchanged) override;
  bool Stopped() const override { return con_.ReaderGone(); }

 private:
  void WriteLine(const std::string& head, std::string_view marker, const std::string& path);
};

}  // namespace velmaron
