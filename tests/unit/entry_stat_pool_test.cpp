#include "platform/posix/disk/entry_stat_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;

// A folder of plain files with times of their own, a subdirectory and a
// link, and the names to examine in it: each of those, and one that is not
// there.
class EntryStatPoolTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int fd : descriptors_) close(fd);
  }

  int MakeFolder(const std::string& name, int files, std::vector<std::string>& names) {
    const std::string dir = (scratch_.Path() / name).string();
    fs::create_directory(dir);
    for (int i = 0; i < files; ++i) {
      names.push_back("f" + std::to_string(i));
      std::ofstream(dir + "/" + names.back()) << i;
      const timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + i * 7919, i * 1000}};
      utimensat(AT_FDCWD, (dir + "/" + names.back()).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    fs::create_directory(dir + "/sub");
    fs::create_symlink("sub", dir + "/link");
    for (const char* other : {"sub", "link", "gone"}) names.push_back(other);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    descriptors_.push_back(fd);
    return fd;
  }

  // What one thread asking lstat gets for each name.
  static std::vector<EntryStatPool::Examined> OneByOne(int dirFd, const std::vector<std::string>& names) {
    std::vector<EntryStatPool::Examined> results(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      results[i].error =
          fstatat(dirFd, names[i].c_str(), &results[i].st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
    }
    return results;
  }

  static void ExpectSame(const std::vector<EntryStatPool::Examined>& got,
                         const std::vector<EntryStatPool::Examined>& want,
                         const std::vector<std::string>& names) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].error, want[i].error) << names[i];
      if (want[i].error != 0) continue;
      EXPECT_EQ(got[i].st.st_mode, want[i].st.st_mode) << names[i];
      EXPECT_EQ(got[i].st.st_dev, want[i].st.st_dev) << names[i];
      EXPECT_EQ(got[i].st.st_mtim.tv_sec, want[i].st.st_mtim.tv_sec) << names[i];
      EXPECT_EQ(got[i].st.st_mtim.tv_nsec, want[i].st.st_mtim.tv_nsec) << names[i];
    }
  }

  void Run(EntryStatPool& pool, int dirFd, const std::vector<std::string>& names, bool fromLookup) {
    std::vector<const char*> pointers;
    for (const std::string& name : names) pointers.push_back(name.c_str());
    std::vector<EntryStatPool::Examined> results(3);  // left over from an earlier batch
    pool.StatAll(dirFd, pointers, fromLookup, results);
    ExpectSame(results, OneByOne(dirFd, names), names);
    EXPECT_EQ(results.back().error, ENOENT);
  }

  testing::ScratchFolder scratch_{"velmaron-stat-pool-"};
  std::vector<int> descriptors_;
};

// Whoever examines an entry, the caller sees the answer lstat gives, at the
// entry's own place, and a missing entry as missing; with no helper at all
// the caller does every one itself.
TEST_F(EntryStatPoolTest, AnswersAreThoseOfOneThreadAtTheirOwnPlaces) {
  std::vector<std::string> names;
  const int fd = MakeFolder("one", 300, names);
  for (const std::size_t helpers : {0u, 1u, 8u}) {
    for (const bool fromLookup : {false, true}) {
      SCOPED_TRACE(::testing::Message() << helpers << " helpers, from lookup " << fromLookup);
      EntryStatPool pool(helpers);
      EXPECT_EQ(pool.Helpers(), helpers);
      Run(pool, fd, names, fromLookup);
      Run(pool, fd, names, fromLookup);  // the same pool again, after a batch has gone
    }
  }
}

// Workers ask at once for folders of their own: each gets its own answers,
// and a batch of one entry or none is answered too.
TEST_F(EntryStatPoolTest, CallersAtOnceEachGetTheirOwnFolder) {
  constexpr int kCallers = 6;
  std::vector<std::vector<std::string>> names(kCallers);
  std::vector<int> fds;
  for (int caller = 0; caller < kCallers; ++caller) {
    fds.push_back(
        MakeFolder("caller" + std::to_string(caller), caller == 0 ? 0 : 40 * caller, names[caller]));
  }
  EntryStatPool pool(4);
  std::vector<std::thread> callers;
  for (int caller = 0; caller < kCallers; ++caller) {
    callers.emplace_back([&, caller] {
      for (int round = 0; round < 20; ++round) Run(pool, fds[caller], names[caller], round % 2 == 0);
    });
  }
  for (std::thread& caller : callers) caller.join();
  std::vector<const char*> none;
  std::vector<EntryStatPool::Examined> results(2);
  pool.StatAll(fds[1], none, false, results);
  EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace velmaron
