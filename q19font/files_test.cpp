// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <thread>

#include "portio/test_as_user.h"
#include "q19font/test_support.h"

namespace q19::font {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Runs ReadWhole and WriteWhole on real files, links, pipes and devices, most of them in a
// temporary folder of the test's own. A test of writing sets up the target, writes, then compares
// the status, the contents or the kind and mode of what is left; ExpectOnly then shows that
// nothing else stayed in the folder. Mode asks lstat, not stat, so a link is seen as a link and
// not as the file it names.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The folder holds only these names: no temporary file is left behind.
void ExpectOnly(const TempDir& dir, std::vector<std::string> names) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) found.push_back(e.path().filename());
  // A folder is listed in no fixed order, so both lists are sorted before they are compared.
  std::sort(found.begin(), found.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(found, names);
}

TEST(WriteWhole, ANewFileTakesWhatTheUmaskLeaves) {
  TempDir dir;
  // The umask belongs to the whole process, so the old one is put back before any check. A new
  // file asks for 0666, and 0666 without 027 is 0640.
  const mode_t old = ::umask(027);
  const WriteResult r = WriteWhole(dir.File("new.psf"), "bytes", false);
  ::umask(old);
  EXPECT_EQ(r.status, WriteStatus::Written) << r.error;
  EXPECT_EQ(ReadFile(dir.File("new.psf")), "bytes");
  EXPECT_EQ(Mode(dir.File("new.psf")) & 0777, 0640u);
  ExpectOnly(dir, {"new.psf"});
}

TEST(WriteWhole, AnExistingFileOnlyWithForceAndWithItsMode) {
  TempDir dir;
  const std::string path = dir.File("old.psf");
  WriteFile(path, "old");
  ::chmod(path.c_str(), 0604);
  // 0604 is not a mode a usual umask leaves (022 would give 0644), so finding it after the forced
  // write shows that it was carried over from the old file.
  EXPECT_EQ(WriteWhole(path, "new", false).status, WriteStatus::Exists);
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(WriteWhole(path, "new", true).status, WriteStatus::Written);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(Mode(path) & 0777, 0604u);
  ExpectOnly(dir, {"old.psf"});
}

TEST(WriteWhole, ForceNeverReplacesAFileTheUserMayNotWrite) {
  // The folder would let anyone rename over it: a file of 0444 still stays as it is.
  TempDir dir;
  const std::string path = dir.File("kept.psf");
  WriteFile(path, "kept");
  ::chmod(path.c_str(), 0444);
  ::chmod(dir.Path().c_str(), 0777);
  // Root is not held back by the bits 0444, so the write has to run as an ordinary user. That user
  // can reach the folder only while it is 0777.
  const std::string said = portio::testing::AsOrdinaryUser([&] { return WriteWhole(path, "new", true).error; });
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(said, "Permission denied");
  EXPECT_EQ(ReadFile(path), "kept");
  ExpectOnly(dir, {"kept.psf"});
}

TEST(WriteWhole, ALinkUpdatesTheFileItNamesAndStays) {
  TempDir dir;
  WriteFile(dir.File("real.psf"), "old");
  ::chmod(dir.File("real.psf").c_str(), 0600);
  // The link holds a relative name, which counts from the link's own folder and not from the
  // working directory.
  ASSERT_EQ(::symlink("real.psf", dir.File("link.psf").c_str()), 0);
  EXPECT_EQ(WriteWhole(dir.File("link.psf"), "new", true).status, WriteStatus::Written);
  EXPECT_TRUE(S_ISLNK(Mode(dir.File("link.psf"))));
  EXPECT_EQ(ReadFile(dir.File("real.psf")), "new");
  EXPECT_EQ(Mode(dir.File("real.psf")) & 0777, 0600u);

  ASSERT_EQ(::symlink("missing.psf", dir.File("dangling.psf").c_str()), 0);
  const WriteResult r = WriteWhole(dir.File("dangling.psf"), "new", true);
  EXPECT_EQ(r.status, WriteStatus::Failed);
  EXPECT_EQ(r.error, "a link to a missing file");
  ExpectOnly(dir, {"real.psf", "link.psf", "dangling.psf"});
}

TEST(WriteWhole, ADeviceIsWrittenAsItStandsAndNeverReplaced) {
  TempDir dir;
  const bool ownDevice = ::geteuid() == 0;  // a device of our own takes root; never one under /dev
  if (ownDevice) {
    const std::string null = dir.File("null");
    // Character device 1, 3 is the null device on Linux.
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    // An existing device needs no force: the answer is Written, not Exists, with either value.
    EXPECT_EQ(WriteWhole(null, "bytes", false).status, WriteStatus::Written);
    EXPECT_EQ(WriteWhole(null, "bytes", true).status, WriteStatus::Written);
    EXPECT_TRUE(S_ISCHR(Mode(null)));
    ASSERT_EQ(::symlink(null.c_str(), dir.File("to-null").c_str()), 0);
    EXPECT_EQ(WriteWhole(dir.File("to-null"), "bytes", true).status, WriteStatus::Written);
    EXPECT_TRUE(S_ISCHR(Mode(null)));
  }
  // A full device fails the write and stays the device it was.
  const WriteResult full = WriteWhole("/dev/full", "bytes", true);
  EXPECT_EQ(full.status, WriteStatus::Failed);
  EXPECT_TRUE(S_ISCHR(Mode("/dev/full")));
  // The folder's contents depend on whether the test ran as root; without root it stays empty.
  ExpectOnly(dir, ownDevice ? std::vector<std::string>{"null", "to-null"} : std::vector<std::string>{});
}

TEST(WriteWhole, AFifoIsWrittenAsItStands) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO blocks until its other end is opened too, so the reader needs a thread of its
  // own. The join comes before `got` is looked at, since the thread writes to it.
  std::thread reader([&] { got = ReadFile(fifo); });
  EXPECT_EQ(WriteWhole(fifo, "through the pipe", false).status, WriteStatus::Written);
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
}

TEST(WriteWhole, ALinkToAnOpenPipeIsWrittenAsItStands) {
  // As /dev/stdout names a pipe: /proc/self/fd/N, a link to no path.
  TempDir dir;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string link = dir.File("stdout");
  ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(fds[1])).c_str(), link.c_str()), 0);
  // Five bytes fit in the pipe's buffer, so the write returns although nobody is reading yet.
  const WriteResult r = WriteWhole(link, "bytes", false);
  ::close(fds[1]);
  char got[16] = {};
  const ssize_t n = ::read(fds[0], got, sizeof got);
  ::close(fds[0]);
  EXPECT_EQ(r.status, WriteStatus::Written) << r.error;
  // A failed read gives -1, which must become a length of 0 and not a huge unsigned one.
  EXPECT_EQ(std::string(got, n > 0 ? static_cast<std::size_t>(n) : 0), "bytes");
  EXPECT_TRUE(S_ISLNK(Mode(link)));
  ExpectOnly(dir, {"stdout"});
}

TEST(WriteWhole, AFolderIsRefused) {
  TempDir dir;
  const WriteResult r = WriteWhole(dir.Path().string(), "bytes", true);
  EXPECT_EQ(r.status, WriteStatus::Failed);
  EXPECT_EQ(r.error, "a folder");
}

TEST(ReadWhole, FilesFoldersAndLimits) {
  TempDir dir;
  WriteFile(dir.File("f"), "12345");
  // The limit is inclusive: five bytes pass at 5 and are refused at 4.
  EXPECT_EQ(ReadWhole(dir.File("f"), 5).bytes, "12345");
  EXPECT_EQ(ReadWhole(dir.File("f"), 4).error, "too big to be a font");
  EXPECT_EQ(ReadWhole(dir.Path().string(), 5).error, "a folder, not a font");
  EXPECT_EQ(ReadWhole(dir.File("missing"), 5).error, "No such file or directory");
}

}  // namespace
}  // namespace q19::font
