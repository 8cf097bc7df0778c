// The journal beside the printers: every fact of the walk goes on to the
// printer in front of which it stands, and each setting is written to the
// journal first, with the time and identity it replaces.
#pragma once

#include <string>

#include "engine/reporter.h"
#include "journal/journal_writer.h"

namespace velmaron {

class JournalReporter : public Reporter {
 public:
  // disk: the system's words for an error code; journalPath names the
  // journal in what is said when it cannot be written.
  JournalReporter(Reporter& printer, JournalWriter& journal, std::string journalPath,
                  const DiskInterface& disk)
      : printer_(printer), journal_(journal), path_(std::move(journalPath)), disk_(disk) {}

  void Entering(const std::string& path) override { printer_.Entering(path); }
  void Set(const std::string& path, const TMoment& time, bool unchanged, const TMoment& before) override {
    printer_.Set(path, time, unchanged, before);
  }
  void NotSet(const std::string& path, std::uint32_t code, const std::string& reason) override {
    printer_.NotSet(path, code, reason);
  }
  void Unreachable(const std::string& path, const std::string& reason) override {
    printer_.Unreachable(path, reason);
  }
  bool ListsEachDirectory() const override { return printer_.ListsEachDirectory(); }
  bool Stopped() const override { return printer_.Stopped(); }
  bool KeepsReplaced() const override { return true; }
  // Called on whichever thread sets path; the writer takes the threads in turn.
  std::string Replacing(const std::string& path, const DirectoryState& before, const TMoment& time) override;

 private:
  Reporter& printer_;
  JournalWriter& journal_;
  const std::string path_;
  const DiskInterface& disk_;
};

}  // namespace velmaron
