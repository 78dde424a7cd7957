// SPDX-License-Identifier: GPL-3.0-or-later
#include "fileio/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "portio/test_as_user.h"

namespace q19::fileio {
namespace {

namespace fs = std::filesystem;

// Checks what a WholeFile leaves on the disk after a commit, a refusal, a failure, a kill or a
// discard. Each test gets a fresh folder under /tmp, and Entries counts the names directly in it,
// hidden ones too, so a temporary file left behind shows as one too many. Write and Read go to a
// file by its name, past the code under test, and so see what another program would see at that
// moment.
class WholeFileTest : public ::testing::Test {
 protected:
  WholeFileTest() {
    char pattern[] = "/tmp/q19-fileio-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    fs::permissions(dir_, fs::perms::all);  // an ordinary user's test may use it
  }
  ~WholeFileTest() override {
    // A test may have taken the write permission from the folder; without it an ordinary owner
    // could not remove the files inside.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  static void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static fs::perms Mode(const std::string& path) { return fs::status(path).permissions(); }

  fs::path dir_;
};

TEST_F(WholeFileTest, ANewFileAppearsOnlyWholeWithWhatTheUmaskLeaves) {
  // 0666 without the bits of 027 is 0640. Open already sets the mode, so the mask can be put back
  // before the commit.
  const mode_t saved = ::umask(027);
  FileResult result;
  WholeFile out = WholeFile::Open(File("new.bin"), {}, result);
  ::umask(saved);
  ASSERT_TRUE(out.IsOpen()) << result.error;
  ASSERT_EQ(out.Write("half"), 0);
  // This needs a /tmp that takes unnamed files: on a file system without them Open names the
  // temporary file at once, and it would be counted here.
  EXPECT_EQ(Entries(), 0) << "nothing has a name before the commit";
  ASSERT_EQ(out.Write(std::string_view(" and the rest")), 0);
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(Read(File("new.bin")), "half and the rest");
  EXPECT_EQ(Mode(File("new.bin")), static_cast<fs::perms>(0640));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WholeFileTest, AnExistingFileIsReplacedWholeWithItsMode) {
  Write(File("old.bin"), "the good file");
  ::chmod(File("old.bin").c_str(), 0604);
  FileResult result;
  WholeFile out = WholeFile::Open(File("old.bin"), {.sync = true}, result);
  ASSERT_TRUE(out.IsOpen()) << result.error;
  ASSERT_EQ(out.Write("new"), 0);
  EXPECT_EQ(Read(File("old.bin")), "the good file");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(Read(File("old.bin")), "new");
  // A new file under the common umask of 022 would get 0644, so 0604 shows that the mode came from
  // the old file.
  EXPECT_EQ(Mode(File("old.bin")), static_cast<fs::perms>(0604));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WholeFileTest, ALinkIsFollowedAndStays) {
  fs::create_directory(dir_ / "sub");
  Write(File("sub/real.bin"), "old");
  fs::create_symlink("sub/real.bin", dir_ / "link.bin");
  ASSERT_TRUE(WriteWhole(File("link.bin"), "new"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.bin"));
  EXPECT_EQ(Read(File("sub/real.bin")), "new");
  EXPECT_EQ(Entries(), 2);
  // The temporary file is made beside the real file, not beside the link, because rename cannot
  // cross file systems; so this folder is counted as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sub"), fs::directory_iterator()), 1);
}

TEST_F(WholeFileTest, WhatIsNotReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    WholeOptions options;
    FileStatus status;
    int error;
  };
  const Case cases[] = {
      {"a link to nothing", [&](const std::string& p) { fs::create_symlink(File("none"), p); }, {}, FileStatus::DanglingLink,
       ENOENT},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, {}, FileStatus::Failed, EISDIR},
      {"a file, not to be replaced", [](const std::string& p) { Write(p, "old"); }, {.replace = false}, FileStatus::Exists,
       EEXIST},
      {"a missing folder", [](const std::string&) {}, {}, FileStatus::Failed, ENOENT},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "sub");
    fs::create_directory(dir_ / "sub");
    // ENOENT alone does not pick out the missing folder, since the link to nothing reports it too,
    // under its own status.
    const std::string path = c.error == ENOENT && c.status == FileStatus::Failed ? File("sub/no/x") : File("sub/x");
    c.make(path);
    // symlink_status does not follow a link, so the link to nothing counts as a link here, not as
    // missing.
    const auto before = fs::symlink_status(path).type();
    const FileResult result = WriteWhole(path, "new", c.options);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(fs::symlink_status(path).type(), before) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "sub"), fs::directory_iterator()),
              before == fs::file_type::not_found ? 0 : 1)
        << c.what << ": nothing new beside it";
  }
}

TEST_F(WholeFileTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  Write(File("kept.bin"), "kept");
  ::chmod(File("kept.bin").c_str(), 0444);
  // Root may write a file whatever its mode says, so the attempt needs an ordinary user. The
  // folder is open to all and would allow the rename: it is the access check in Open that refuses.
  const std::string said = portio::testing::AsOrdinaryUser([&] {
    const FileResult result = WriteWhole(File("kept.bin"), "new");
    return std::to_string(static_cast<int>(result.status)) + " " + std::to_string(result.error);
  });
  EXPECT_EQ(said, std::to_string(static_cast<int>(FileStatus::Failed)) + " " + std::to_string(EACCES));
  EXPECT_EQ(Read(File("kept.bin")), "kept");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WholeFileTest, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlaceOnlyWhenAsked) {
  // Longer than the 8 bytes written later: without the cut at Commit, 12 of these would stay
  // behind the new text.
  Write(File("cfg"), std::string(20, 'o'));
  ::chmod(File("cfg").c_str(), 0666);
  ::chmod(dir_.c_str(), 0555);
  const std::string said = portio::testing::AsOrdinaryUser([&] {
    const FileResult refused = WriteWhole(File("cfg"), "new");
    const FileResult written = WriteWhole(File("cfg"), "in place", {.sync = true, .inPlaceFallback = true});
    return std::to_string(refused.error) + " " + std::to_string(static_cast<bool>(written));
  });
  ::chmod(dir_.c_str(), 0777);
  EXPECT_EQ(said, std::to_string(EACCES) + " 1");
  EXPECT_EQ(Read(File("cfg")), "in place");  // cut to its new length
}

TEST_F(WholeFileTest, AFifoIsWrittenAsItStands) {
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  // The reader comes first, because opening a FIFO for writing waits until someone has it open for
  // reading; O_NONBLOCK keeps this open from waiting for a writer in turn.
  UniqueFd reader(::open(File("fifo").c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(reader.IsOpen());
  FileResult result;
  // A FIFO cannot be synced: fsync would fail with EINVAL, so Commit must pass over the sync
  // option here.
  WholeFile out = WholeFile::Open(File("fifo"), {.sync = true}, result);
  ASSERT_TRUE(out.IsOpen()) << result.error;
  EXPECT_TRUE(out.AsItStands());
  ASSERT_EQ(out.Write("through"), 0);
  ASSERT_TRUE(out.Commit());
  char got[16] = {};
  EXPECT_EQ(::read(reader.Get(), got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  EXPECT_TRUE(fs::is_fifo(File("fifo")));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WholeFileTest, AFullDiskLeavesNothingOfANewFileAndTheOldFileAsItWas) {
  // A file size limit stands for the full disk.
  Write(File("old.bin"), std::string(1000, 'g'));
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with EFBIG
  // instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down, since an ordinary user could not raise the hard one again.
  small.rlim_cur = 500;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit holds for the whole process, so both results are only stored here and checked once
  // it is lifted.
  const FileResult fresh = WriteWhole(File("new.bin"), std::string(2000, 'n'));
  const FileResult old = WriteWhole(File("old.bin"), std::string(2000, 'n'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(fresh.status, FileStatus::Failed);
  EXPECT_EQ(fresh.error, EFBIG);
  EXPECT_EQ(old.error, EFBIG);
  EXPECT_FALSE(fs::exists(File("new.bin")));
  EXPECT_EQ(Read(File("old.bin")), std::string(1000, 'g'));
  EXPECT_EQ(Entries(), 1);
}

TEST_F(WholeFileTest, AKilledWriterLeavesNoTemporaryFile) {
  Write(File("old.bin"), "old");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    FileResult result;
    WholeFile fresh = WholeFile::Open(File("new.bin"), {}, result);
    WholeFile old = WholeFile::Open(File("old.bin"), {}, result);
    if (fresh.Write(std::string(100000, 'x')) == 0 && old.Write("half") == 0) (void)::write(ready[1], "w", 1);
    ::pause();  // until killed, half written
    ::_exit(0);
  }
  ::close(ready[1]);
  char c = 0;
  // Waits until the child has written to both files. With the parent's own write end closed, a
  // child that dies early gives 0 here instead of a wait without end.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL cannot be held off and no destructor runs; the unnamed files go because the kernel
  // closes their descriptors.
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(Read(File("old.bin")), "old");
}

TEST_F(WholeFileTest, TheLongestNameAFolderTakesAndNoNameAtAll) {
  // A temporary name built from all 255 characters would be too long for the folder, so this goes
  // through the short stem used for names over 230.
  const std::string longest(255, 'n');
  ASSERT_TRUE(WriteWhole(File(longest), "first"));
  ASSERT_TRUE(WriteWhole(File(longest), "second"));
  EXPECT_EQ(Read(File(longest)), "second");
  EXPECT_EQ(Entries(), 1);
  const FileResult none = WriteWhole("", "x");
  EXPECT_EQ(none.status, FileStatus::Failed);
  EXPECT_EQ(none.error, ENOENT);
}

TEST_F(WholeFileTest, TheSignalMaskIsGivenBackOnEveryWayOut) {
  // The ending signals are held only while a temporary file has a name: a mask left behind
  // would make Ctrl-C do nothing for the rest of the run.
  sigset_t before;
  sigset_t extra;
  // With SIGUSR1 blocked beforehand, a hold that ended by clearing the mask, not by restoring the
  // earlier one, would be noticed.
  sigemptyset(&extra);
  sigaddset(&extra, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &extra, &before), 0);
  sigset_t expected;
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &expected), 0);
  EXPECT_TRUE(WriteWhole(File("a.bin"), "a"));
  EXPECT_TRUE(WriteWhole(File("a.bin"), "b"));
  // This and the link to nothing below fail inside Open; the two writes above go through the hold
  // in Commit.
  EXPECT_FALSE(WriteWhole(File("no/a.bin"), "c"));
  fs::create_symlink(File("a.bin"), dir_ / "self");
  fs::remove(dir_ / "a.bin");
  EXPECT_FALSE(WriteWhole(File("self"), "d"));
  sigset_t after;
  // One call reads the mask the writes left behind and gives the test program its own back.
  ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &before, &after), 0);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1})
    EXPECT_EQ(sigismember(&after, s), sigismember(&expected, s)) << s;
}

TEST_F(WholeFileTest, ADiscardedFileLeavesNothing) {
  Write(File("old.bin"), "old");
  {
    FileResult result;
    WholeFile out = WholeFile::Open(File("old.bin"), {}, result);
    ASSERT_EQ(out.Write("new"), 0);
    // The move takes the descriptor along, so the destructor of out has nothing to close or
    // remove; moved discards the file at the end of this block, before the checks.
    WholeFile moved = std::move(out);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
  }
  EXPECT_EQ(Read(File("old.bin")), "old");
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace q19::fileio
