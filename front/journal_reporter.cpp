/*
 * Records a directory's identity and its old and new times in the journal before its time is
 * replaced.
 */
#include "front/journal_reporter.h"

#include "front/run_journal.h"

namespace velmaron {

std::string JournalReporter::Replacing(const std::string& path, const DirectoryState& before,
                                       const TMoment& time) {
  const std::uint32_t error =
      journal_.Record(path, JournalRecord{before.Identity, before.LastWrite.Exact, time.Exact});
  // An empty result means the record was written; otherwise the failure names the journal.
  return error == 0 ? std::string() : JournalFailure(path_, disk_.ErrorText(error));
}

}  // namespace velmaron
