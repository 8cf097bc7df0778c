// Where a run's journal lives and the file it is written to: the user's
// state folder, and a file that takes each record to the kernel at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmaron {

// A journal being written. Each Append is one write to the kernel, so a
// record is there, whole or torn at its end, whatever becomes of the process
// after it; Sync takes everything to the disk.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  // 0, else the system's error code.
  virtual std::uint32_t Append(std::string_view bytes) = 0;
  virtual std::uint32_t Sync() = 0;
};

// Creates the file at path (UTF-8 on Windows, bytes on POSIX), which must not
// exist yet: a journal is never written over, nor reached through a link.
// Readable by its owner alone. Null with the system's error code in error
// when it cannot be made.
std::unique_ptr<JournalFile> CreateJournalFile(const std::string& path, std::uint32_t& error);

// The folder velmaron keeps its journals in, not made yet: on POSIX
// $XDG_STATE_HOME/velmaron (an absolute XDG_STATE_HOME only), else
// $HOME/.local/state/velmaron; on Windows %LOCALAPPDATA%\velmaron. Nothing
// where none of these is set.
std::optional<std::string> JournalFolder();

// The words that say which variables JournalFolder looks at.
extern const char* const kStateFolderVariables;

// A path of the program's text (UTF-8 on Windows, bytes on POSIX) as the
// standard library names files, and back.
std::filesystem::path NativePath(const std::string& text);
std::string PathText(const std::filesystem::path& path);

}  // namespace velmaron
