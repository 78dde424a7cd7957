// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "datafile/test_support.h"
#include "portio/test_as_user.h"

namespace q19::datafile {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Saves and reads real files in a scratch folder made anew for each case. A save that opens is
// written through WriteText and then either closed or dropped, and the checks look at what is left
// on disk: the bytes, the mode or the number of entries. The cases differ in what the name stands
// for (a plain file, a link, a FIFO) and in whether the save completes, is refused, fills the disk
// or is stopped. Those that rest on permissions run as an ordinary user.
IoResult WriteText(DataFile& file, std::string_view text) {
  std::size_t written = 0;
  return file.Write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, written);
}

// Counts what the folder holds, so a stray file left behind by a save shows as one entry too many.
int Entries(const ScratchDir& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}

// Mode 0640 differs from the 0644 that a file created with 0666 under a umask of 022 gets, so a
// mode that was not carried over shows.
constexpr auto kMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;

TEST(DataFileSave, ReplacesAnOldFileOnlyWhenWholeKeepingItsMode) {
  ScratchDir dir;
  WriteFile(dir / "old.bin", "the good file");
  fs::permissions(dir / "old.bin", kMode);
  int error = 0;
  DataFile file = DataFile::Create(dir / "old.bin", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  ASSERT_TRUE(WriteText(file, "new bytes"));
  EXPECT_EQ(ReadFile(dir / "old.bin"), "the good file");  // until the save is whole
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadFile(dir / "old.bin"), "new bytes");
  EXPECT_EQ(fs::status(dir / "old.bin").permissions(), kMode);
  EXPECT_EQ(Entries(dir), 1);
}

TEST(DataFileSave, AFullDiskLeavesTheOldFileAsItWasOrNothingOfANewOne) {
  // A file size limit stands for the full disk. A save to a new name once left the file
  // cut short where the disk filled.
  for (const bool old : {true, false}) {
    ScratchDir dir;
    if (old) WriteFile(dir / "old.bin", std::string(1000, 'g'));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, which FromErrno turns into DiskFull.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    {
      int error = 0;
      DataFile file = DataFile::Create(dir / "old.bin", error);
      ASSERT_TRUE(file.IsOpen()) << error;
      // Only the soft limit is lowered, so it can be raised again without privilege. This comes
      // after the 1000-byte old file is made, which would itself break a limit of 500.
      struct rlimit small = saved;
      small.rlim_cur = 500;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
      // 2000 bytes cannot fit under 500. The limit is lifted right after this write, before the
      // checks, so that nothing else the process writes runs into it.
      const IoResult result = WriteText(file, std::string(2000, 'n'));
      ::setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_EQ(result.kind, IoResult::DiskFull) << old;
    }  // dropped, never closed, as the save's caller drops it
    std::signal(SIGXFSZ, previous);
    if (old) {
      EXPECT_EQ(ReadFile(dir / "old.bin"), std::string(1000, 'g'));
    }
    // For a new name the folder must be empty again, without even a cut-short file.
    EXPECT_EQ(Entries(dir), old ? 1 : 0) << old;
  }
}

TEST(DataFileSave, ALinkToNothingIsRefusedNotMadeIntoAFile) {
  ScratchDir dir;
  fs::create_symlink(dir / "gone.bin", dir / "link.bin");
  int error = 0;
  EXPECT_FALSE(DataFile::Create(dir / "link.bin", error).IsOpen());
  EXPECT_EQ(error, ENOENT);
  EXPECT_FALSE(fs::exists(dir / "gone.bin"));
  // The one entry is the link itself.
  EXPECT_EQ(Entries(dir), 1);
}

TEST(DataFileSave, AStopLeavesTheOldFileAsItWas) {
  ScratchDir dir;
  WriteFile(dir / "old.hex", "good");
  int error = 0;
  DataFile file = DataFile::Create(dir / "old.hex", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  int asked = 0;
  // Answers no once and yes from then on; `asked` is captured by reference, so copies of the
  // function share one count.
  file.StopWhen([&asked] { return ++asked > 1; });
  EXPECT_TRUE(WriteText(file, "first piece"));
  EXPECT_EQ(WriteText(file, "second piece").kind, IoResult::Stopped);
  // Drops the unfinished save without Close, before the folder is looked at.
  file = DataFile();
  EXPECT_EQ(ReadFile(dir / "old.hex"), "good");
  EXPECT_EQ(Entries(dir), 1);
}

TEST(DataFileRead, AStopEndsReadingTheText) {
  ScratchDir dir;
  WriteFile(dir / "long.hex", std::string(100, 'x'));
  int error = 0;
  DataFile file = DataFile::OpenForReading(dir / "long.hex", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  bool stop = false;
  file.StopWhen([&stop] { return stop; });
  char piece[10];
  std::size_t got = 0;
  ASSERT_TRUE(file.Read(piece, got));
  EXPECT_EQ(got, 10u);
  stop = true;
  // 90 of the 100 bytes are still unread, so got is 0 here because of the stop and not the end of
  // the file.
  EXPECT_EQ(file.Read(piece, got).kind, IoResult::Stopped);
  EXPECT_EQ(got, 0u);
}

TEST(DataFileSave, ALinkKeepsNamingTheFileItReplaces) {
  ScratchDir dir;
  // The target has a folder of its own, so the count at the end shows that nothing was left beside
  // it.
  fs::create_directory(dir / "real");
  WriteFile(dir / "real/data.bin", "old");
  fs::permissions(dir / "real/data.bin", kMode);
  fs::create_symlink(dir / "real/data.bin", dir / "link.bin");
  int error = 0;
  DataFile file = DataFile::Create(dir / "link.bin", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  ASSERT_TRUE(WriteText(file, "new"));
  ASSERT_TRUE(file.Close());
  // A rename over the link itself would leave a plain file here and the old bytes in
  // real/data.bin.
  EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
  EXPECT_EQ(ReadFile(dir / "real/data.bin"), "new");
  EXPECT_EQ(fs::status(dir / "real/data.bin").permissions(), kMode);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
}

TEST(DataFileSave, AFileTheUserMayNotWriteIsRefusedNotReplaced) {
  ScratchDir dir;
  WriteFile(dir / "ro.bin", "keep");
  fs::permissions(dir / "ro.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A rename needs write permission on the folder only, so replacing the file would work here; the
  // refusal has to come from the file's own mode, 0444.
  fs::permissions(dir.Path(), fs::perms::all);  // the folder is the user's to write
  // Root passes permission checks, so the open is tried as an ordinary user, and the outcome comes
  // back as text: "opened" or the error number.
  const std::string result = portio::testing::AsOrdinaryUser([&] {
    int error = 0;
    return DataFile::Create(dir / "ro.bin", error).IsOpen() ? std::string("opened") : std::to_string(error);
  });
  EXPECT_EQ(result, std::to_string(EACCES));
  EXPECT_EQ(ReadFile(dir / "ro.bin"), "keep");
}

TEST(DataFileSave, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
  ScratchDir dir;
  // Longer than the new text, so that writing in place without cutting the file first would show
  // as "newonger old file".
  WriteFile(dir / "data.bin", "a longer old file");
  fs::permissions(dir / "data.bin", fs::perms::all);
  // Mode 0755 lets other users enter the folder but not create a file in it.
  fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const std::string result = portio::testing::AsOrdinaryUser([&] {
    int error = 0;
    DataFile file = DataFile::Create(dir / "data.bin", error);
    if (!file.IsOpen()) return std::to_string(error);
    return WriteText(file, "new") && file.Close() ? std::string("written") : std::string("failed");
  });
  EXPECT_EQ(result, "written");
  EXPECT_EQ(ReadFile(dir / "data.bin"), "new");
}

TEST(DataFileSave, AFifoIsWrittenAsItStands) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::string got;
  // Started before Create, because opening a FIFO for writing waits for a reader, or fails when it
  // may not wait. The reader sees the end only once the writing side is closed, so the join comes
  // after Close, and `got` is looked at only after the join.
  std::thread reader([&] { got = ReadFile(dir / "pipe"); });
  int error = 0;
  DataFile file = DataFile::Create(dir / "pipe", error);
  ASSERT_TRUE(file.IsOpen()) << error;
  ASSERT_TRUE(WriteText(file, "through the pipe"));
  ASSERT_TRUE(file.Close());
  reader.join();
  EXPECT_EQ(got, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_EQ(Entries(dir), 1);
}

}  // namespace
}  // namespace q19::datafile
