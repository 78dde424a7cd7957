// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "q19prog/test_support.h"

namespace q19::q19prog {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Writes two bytes through the full Open, Write and Commit sequence and checks what is left in a
// scratch folder: through a link, through a dangling link, and over a read-only file. Each &&
// stops at the first failure, so `error` holds the message of the step that failed. The refusal
// tests also count the folder's entries to catch a leftover temporary file.
bool WriteWhole(const std::string& path, std::string& error) {
  OutputFile out = OutputFile::Open(path, 1, error);
  const std::uint8_t bytes[] = {0x5A, 0xA5};
  return out.IsOpen() && out.Write(bytes, error) && out.Commit(error);
}

TEST(OutputFile, ALinkKeepsPointingAtItsTargetWhichGetsTheData) {
  ScratchDir dir;
  WriteFile(dir / "image.bin", "old");
  // The target is relative, so it is looked up from the link's own folder, not from the working
  // directory.
  std::filesystem::create_symlink("image.bin", dir / "current.bin");
  std::string error;
  ASSERT_TRUE(WriteWhole(dir / "current.bin", error)) << error;
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "current.bin"));
  EXPECT_EQ(ReadFile(dir / "image.bin"), "\x5A\xA5");
}

TEST(OutputFile, ALinkToNothingIsRefusedNotMadeIntoAFile) {
  ScratchDir dir;
  std::filesystem::create_symlink("gone.bin", dir / "current.bin");
  std::string error;
  EXPECT_FALSE(WriteWhole(dir / "current.bin", error));
  EXPECT_EQ(error, dir / "current.bin" + ": a link to a missing file");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "current.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir / "gone.bin"));
  // The one entry is the link itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A read-only file is left as it is, as any writer that opens it would: the rename that
// its folder allows is no licence to replace it. Root may write anything, so a root run
// checks it as nobody, in a child.
TEST(OutputFile, AReadOnlyFileIsRefusedAndKept) {
  ScratchDir dir;
  const std::string golden = dir / "golden.bin";
  WriteFile(golden, "golden");
  ::chmod(golden.c_str(), 0444);
  // The mode 0444 stops an ordinary user but not root, so a root run needs the other branch.
  if (::geteuid() != 0) {
    std::string error;
    EXPECT_FALSE(WriteWhole(golden, error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  } else {
    constexpr uid_t kNobody = 65534;
    ::chmod(dir.Path().c_str(), 0777);
    // The folder is open to everyone and the file belongs to nobody, so only the file's own mode
    // is left to cause the refusal.
    ASSERT_EQ(::chown(golden.c_str(), kNobody, kNobody), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The groups go first: once the user ids are dropped, the process has no right to change its
      // groups. Status 2 tells a failed switch from a failed check, which gives 1.
      if (::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0) _exit(2);
      std::string error;
      // _exit skips the exit handlers and stdio buffers the child copied from the test process.
      _exit(!WriteWhole(golden, error) && error.find("Permission denied") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(ReadFile(golden), "golden");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file";
}

}  // namespace
}  // namespace q19::q19prog
