#include "platform/journal_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velmaron {
namespace {

class PosixJournalFile final : public JournalFile {
 public:
  explicit PosixJournalFile(int fd) : fd_(fd) {}
  ~PosixJournalFile() override { close(fd_); }
  PosixJournalFile(const PosixJournalFile&) = delete;
  PosixJournalFile& operator=(const PosixJournalFile&) = delete;

  // A record goes out in one write where the kernel takes it whole; what a
  // signal or a full disk cuts short is written on from where it stopped.
  std::uint32_t Append(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return written < 0 ? static_cast<std::uint32_t>(errno) : ENOSPC;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
  }

  std::uint32_t Sync() override { return fsync(fd_) == 0 ? 0 : static_cast<std::uint32_t>(errno); }

 private:
  int fd_;
};

// A variable that names an absolute folder, as the base directory rules ask.
std::optional<std::string> AbsoluteFolder(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::string(value);
}

}  // namespace

std::unique_ptr<JournalFile> CreateJournalFile(const std::string& path, std::uint32_t& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = static_cast<std::uint32_t>(errno);
    return nullptr;
  }
  error = 0;
  return std::make_unique<PosixJournalFile>(fd);
}

std::optional<std::string> JournalFolder() {
  if (auto state = AbsoluteFolder("XDG_STATE_HOME")) return *state + "/velmaron";
  if (auto home = AbsoluteFolder("HOME")) return *home + "/.local/state/velmaron";
  return std::nullopt;
}

const char* const kStateFolderVariables = "XDG_STATE_HOME nor HOME";

std::filesystem::path NativePath(const std::string& text) { return std::filesystem::path(text); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

}  // namespace velmaron
