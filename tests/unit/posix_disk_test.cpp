/*
 * Runs PosixDisk on real directories in a scratch folder, with the zone fixed to UTC so the local
 * DOS dates line up with the k2001 and k2010 instants. WatchedDisk wraps List, the Next of each
 * listing and Open. After each of these it samples the count of open descriptors and keeps the
 * peak in mostOpen. Its beforeSearch hook runs just before a directory is listed, so a test can
 * change the tree in the middle of a walk. The other tests call TouchDirectory, or List, Open and
 * ReadState directly, and check times, console output and error lines.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/settled_times.h"
#include "engine/touch.h"
#include "front/printers.h"
#include "platform/local_moment.h"
#include "platform/posix/disk/disk.h"
#include "support/recorded_errors.h"
#include "support/recording_console.h"
#include "support/scratch_folder.h"
#include "support/zone_guard.h"

namespace velmaron {
namespace {

namespace fs = std::filesystem;
using testing::RecordedErrors;
using testing::RecordingConsole;
using testing::ScratchFolder;
using testing::ZoneGuard;

// Checks the descriptor bound after every call, and can act in the middle of
// the walk as another user of the tree might.
class WatchedDisk : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;
  // Gets the path about to be listed and runs before the real listing; when empty, nothing runs.
  std::function<void(const std::string&)> beforeSearch;
  // The highest count of open descriptors seen after any List, Next or Open; starts at zero.
  std::size_t mostOpen = 0;
  int List(const std::string& dir, const ListingRequest& request,
           std::unique_ptr<EntryListing>& listing) override {
    if (beforeSearch) beforeSearch(dir);
    // The sample is taken after the base List returns, so descriptors the new listing keeps open
    // are counted.
    const int result = Watch(PosixDisk::List(dir, request, listing));
    // Only a listing that came back is wrapped, so a failed List still leaves a null listing.
    if (listing) listing = std::make_unique<WatchedListing>(*this, std::move(listing));
    return result;
  }
  std::uint32_t Open(const std::string& dir, std::unique_ptr<OpenedDirectory>& opened) override {
    const std::uint32_t result = PosixDisk::Open(dir, opened);
    // Only the sample matters here; Open's own result is returned unchanged.
    Watch(0);
    return result;
  }

 private:
  // Holds a reference to its disk, so the WatchedDisk must outlive every listing it hands out.
  class WatchedListing final : public EntryListing {
   public:
    WatchedListing(WatchedDisk& disk, std::unique_ptr<EntryListing> listing)
        : disk_(disk), listing_(std::move(listing)) {}
    int Next(TSearchRec& rec) override { return disk_.Watch(listing_->Next(rec)); }

   private:
    WatchedDisk& disk_;
    std::unique_ptr<EntryListing> listing_;
  };

  // Passes the result through unchanged, so it can wrap a call in place.
  int Watch(int result) {
    mostOpen = std::max(mostOpen, OpenDescriptors());
    return result;
  }
};

class PosixDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "tree");
    fs::create_directories(root / "outside");
  }

  // Sets access and modification time to the same whole second; AT_SYMLINK_NOFOLLOW changes a
  // link's own times, not its target's.
  static void SetTime(const fs::path& p, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
  }
  // lstat reports a link's own time, to match SetTime.
  static std::time_t MTime(const fs::path& p) {
    struct stat st;
    EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
    return st.st_mtime;
  }
  static void MakeFile(const fs::path& p, std::time_t t) {
    // The temporary stream closes at the end of this statement, so the write cannot move the time
    // SetTime sets next.
    std::ofstream(p) << "x";
    SetTime(p, t);
  }

  RunPrinter& Out() { return printer; }

  ZoneGuard zone{"UTC"};
  ScratchFolder scratch{"velmaron-disk"};
  const fs::path root = scratch.Path();
  RecordingConsole console;
  RecordedErrors errors;
  // Declared after console and errors, so the references it takes are to members already built.
  RunPrinter printer{console, errors.diagnostics};
};

// Both instants are even seconds, so they survive the two-second grain of a DOS date unchanged.
constexpr std::time_t k2001 = 978307200;   // 2001-01-01 00:00:00 UTC
constexpr std::time_t k2010 = 1262304000;  // 2010-01-01 00:00:00 UTC

TEST_F(PosixDiskTest, DeepTreesKeepABoundedNumberOfDescriptors) {
  fs::path deepest = root / "tree";
  for (int i = 0; i < 300; ++i) deepest /= "d";
  fs::create_directories(deepest);
  MakeFile(deepest / "leaf", k2001 + 1);  // an odd second, set as the even one below
  WatchedDisk disk(8);
  TouchDirectory(disk, Out(), (root / "tree").string(), true, false, std::nullopt);
  // 300 levels deep, the peak may exceed the number the disk was built with by at most two.
  EXPECT_LE(disk.mostOpen, 8u + 2u);
  EXPECT_EQ(console.output, "");
  // The loop stops at root, which lies outside the walk.
  for (fs::path p = deepest; p != root; p = p.parent_path()) EXPECT_EQ(MTime(p), k2001) << p;
}

TEST_F(PosixDiskTest, LinksAreNeverEnteredButTheirOwnTimesCount) {
  fs::create_directories(root / "tree" / "sub");
  MakeFile(root / "outside" / "old", k2001);
  SetTime(root / "outside", k2010);
  fs::create_directory_symlink(root / "outside", root / "tree" / "link");
  SetTime(root / "tree" / "link", k2010 - 7200);
  MakeFile(root / "tree" / "sub" / "f", k2010);
  PosixDisk disk;
  TouchDirectory(disk, Out(), (root / "tree").string(), true, false, std::nullopt);
  // Without a newest flag the directory takes its oldest entry: sub has k2010 from f, and the
  // link's own time is two hours older, so that time wins.
  EXPECT_EQ(MTime(root / "tree"), k2010 - 7200);
  // outside keeps its time, so the walk did not enter it through the link, which would have given
  // it k2001 from old.
  EXPECT_EQ(MTime(root / "outside"), k2010);
  EXPECT_EQ(MTime(root / "tree" / "link"), k2010 - 7200);
}

TEST_F(PosixDiskTest, ADirectorySwappedForALinkDuringTheWalkIsPassedOver) {
  fs::create_directories(root / "tree" / "a" / "b");
  MakeFile(root / "tree" / "a" / "b" / "f", k2001);
  SetTime(root / "outside", k2010);
  WatchedDisk disk;
  disk.beforeSearch = [&](const std::string& dir) {
    // Just before a is listed, it is renamed and a link to outside takes its name.
    if (dir != (root / "tree" / "a").string()) return;
    fs::rename(root / "tree" / "a", root / "tree" / "moved");
    fs::create_directory_symlink(root / "outside", root / "tree" / "a");
  };
  TouchDirectory(disk, Out(), (root / "tree").string(), true, false,
                 MomentOfLocalDate(PackDosDate(2005, 5, 5, 0, 0, 0)));
  EXPECT_EQ(MTime(root / "outside"), k2010);
  EXPECT_EQ(console.output, "");
  // Not reached, so named: the link is no directory to enter.
  const std::string a = (root / "tree" / "a").string();
  // The only report is the error line for a: ENOTDIR's text, after the program name.
  EXPECT_EQ(errors.lines, std::vector<std::string>{"velmaron: " + a + ": " + std::strerror(ENOTDIR)});
}

TEST_F(PosixDiskTest, SettingNoDateFailsWithEinvalAndTouchesNothing) {
  SetTime(root / "tree", k2010);
  PosixDisk disk;
  TouchDirectory(disk, Out(), (root / "tree").string(), false, false, std::nullopt);
  // The tree is empty and no date is given, so there is no time to set; 22 is EINVAL's number, and
  // the time stays as it was.
  EXPECT_EQ(console.output, "Error 22\r\n");
  EXPECT_EQ(MTime(root / "tree"), k2010);
}

TEST_F(PosixDiskTest, ANamedPlainFileIsSetLikeADirectoryAndAccessTimesStay) {
  MakeFile(root / "plain", k2001);
  PosixDisk disk;
  TouchDirectory(disk, Out(), (root / "plain").string(), true, false,
                 MomentOfLocalDate(PackDosDate(2010, 1, 1, 0, 0, 0)));
  EXPECT_EQ(console.output, "");
  struct stat st;
  ASSERT_EQ(stat((root / "plain").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, k2010);
  // The given local date is k2010 under UTC; the access time keeps the k2001 that MakeFile gave
  // it.
  EXPECT_EQ(st.st_atime, k2001);
}

// The engine tells a directory without entries from one it could not read,
// and a named plain file (no entries) from a FIFO (never touched).
TEST_F(PosixDiskTest, SearchesAndOpensSayWhyNothingCameBack) {
  fs::create_directories(root / "tree" / "empty");
  MakeFile(root / "plain", k2001);
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    int search;  // what listing it gives
    bool opens;  // whether Open opens it
    std::uint32_t openError;
  };
  // The empty directory and the plain file both list nothing and open; the FIFO lists as ENOTDIR
  // but Open gives kNotDirectoryOrFile.
  const Case cases[] = {{"tree/empty", kNoEntries, true, 0},
                        {"plain", kNoEntries, true, 0},
                        {"missing", ENOENT, false, ENOENT},
                        {"plain/below", ENOTDIR, false, ENOTDIR},
                        {"fifo", ENOTDIR, false, kNotDirectoryOrFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosixDisk disk;
    std::unique_ptr<EntryListing> listing;
    int search = disk.List((root / c.name).string(),
                           ListingRequest{faDirectory | faArchive, EntryTimes::Read}, listing);
    TSearchRec rec;
    // An empty listing can show as kNoEntries either from List itself or from its first Next.
    if (search == 0) search = listing->Next(rec);
    EXPECT_EQ(search, c.search);
    std::unique_ptr<OpenedDirectory> opened;
    const std::uint32_t openError = disk.Open((root / c.name).string(), opened);
    EXPECT_EQ(opened != nullptr, c.opens);
    EXPECT_EQ(openError, c.openError);
  }
  // The reason reads the same whatever the locale of the run.
  PosixDisk disk;
  const std::string before = setlocale(LC_ALL, nullptr);
  // If this locale is not installed, setlocale leaves the old one in place and the check still
  // runs.
  setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(disk.ErrorText(ENOENT), "No such file or directory");
  setlocale(LC_ALL, before.c_str());
}

// A subdirectory the walk has just set counts at the time it was given: the
// listing does not examine it again (on a share, a request for each), so even
// one gone meanwhile comes back, with no time of its own, where another
// subdirectory gone is passed over.
TEST_F(PosixDiskTest, ASubdirectoryTheWalkHasSetIsNotExaminedAgain) {
  fs::create_directories(root / "tree" / "set");
  fs::create_directories(root / "tree" / "other");
  MakeFile(root / "tree" / "f", k2010);
  PosixDisk disk;
  SettledTimes settled;
  settled.Add("set", TMoment{});
  std::unique_ptr<EntryListing> listing;
  // The third field hands the listing the times already known, which here is only "set".
  const ListingRequest request{faDirectory | faArchive, EntryTimes::Read, &settled};  // the times known
  ASSERT_EQ(disk.List((root / "tree").string(), request, listing), 0);
  // Both subdirectories are removed after List but before the first Next.
  fs::remove(root / "tree" / "set");
  fs::remove(root / "tree" / "other");
  std::map<std::string, bool> timed;
  // True when the entry is left out locally or has a date of its own.
  for (TSearchRec rec; listing->Next(rec) == 0;) timed[rec.Name] = rec.LocalLeftOut || rec.Time.HasDate();
  EXPECT_EQ(timed, (std::map<std::string, bool>{{"f", true}, {"set", false}}));
}

TEST_F(PosixDiskTest, EntriesOutsideTheDosRangeCountForNeitherEnd) {
  MakeFile(root / "tree" / "ancient", 0);              // 1970
  // 1970 is before the DOS range starts in 1980, and the second time lies after it ends, so only
  // normal can decide the time, whether oldest or newest is asked for.
  MakeFile(root / "tree" / "future", 4102444800 * 2);  // long after 2107
  MakeFile(root / "tree" / "normal", k2010);
  PosixDisk disk;
  for (const bool newest : {false, true}) {
    TouchDirectory(disk, Out(), (root / "tree").string(), false, newest, std::nullopt);
    EXPECT_EQ(MTime(root / "tree"), k2010) << newest;
  }
}

// The current time is read to the nanosecond, beside the local DOS date and
// the instant that setting that date would give.
TEST_F(PosixDiskTest, TheCurrentTimeIsReadExactlyBesideItsDosDate) {
  struct Case {
    std::time_t seconds;
    long nanoseconds;
    TDosDate local;
  };
  for (const Case c :
       {Case{k2010, 0, PackDosDate(2010, 1, 1, 0, 0, 0)},
        Case{k2010 + 1, 0, PackDosDate(2010, 1, 1, 0, 0, 0)},
        Case{k2010 + 3, 999999999, PackDosDate(2010, 1, 1, 0, 0, 2)}, Case{0, 0, kNoEntryTime}}) {
    SCOPED_TRACE(c.seconds);
    // Only the modification time carries nanoseconds; the access time stays whole.
    const timespec times[2] = {{c.seconds, 0}, {c.seconds, c.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "tree").c_str(), times, 0), 0);
    PosixDisk disk;
    std::unique_ptr<OpenedDirectory> opened;
    ASSERT_EQ(disk.Open((root / "tree").string(), opened), 0u);
    DirectoryState state;
    ASSERT_EQ(opened->ReadState(state), 0u);
    const TMoment current = state.LastWrite;
    EXPECT_EQ(current.Exact, (TInstant{c.seconds, static_cast<std::int32_t>(c.nanoseconds)}));
    EXPECT_EQ(current.Local, c.local);
    if (c.local != kNoEntryTime) {
      // Whole is the instant that setting Local would give: k2010+3 gives k2010+2.
      EXPECT_EQ(current.Whole, c.seconds - c.seconds % 2);
    }
    // Beside it, which directory it is: its device and inode number.
    struct stat st;
    ASSERT_EQ(stat((root / "tree").c_str(), &st), 0);
    DirectoryIdentity identity;
    identity.Volume = st.st_dev;
    const auto inode = static_cast<std::uint64_t>(st.st_ino);
    // The inode number is copied in host byte order, the same way the expected identity is built.
    std::memcpy(identity.Number.data(), &inode, sizeof inode);
    EXPECT_EQ(state.Identity, identity);
  }
}

}  // namespace
}  // namespace velmaron
