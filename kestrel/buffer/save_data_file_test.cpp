// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "kestrel/buffer/file_command_fixture.h"

namespace q19::kestrel {
namespace {

using testing::BufferBytes;
using testing::FileCommandRig;
using testing::ReadFile;
using testing::TestSetup;
using testing::WriteFile;

// Runs the save command on real files in the rig's folder and compares the bytes written, the
// screen texts and the stored file name. A test first queues the typed answers in prompt order
// (name, start address, length, the numbers in hex), then calls Save(), which works through them
// before it returns. The rig's second argument picks hex records instead of plain binary. Tests
// that expect a message box also queue a key to close it.
TEST(SaveDataFile, HexOfTheErasedBufferByteForByte) {
  FileCommandRig rig(TestSetup().ChipType(Chip2764), true);
  rig.Answer({rig.dir / "out.hex", "0", "20"});
  rig.Save();
  const std::string ff32(32, 'F');
  // Length 20 is hex, so 32 bytes make two records of 16. The checksum is the negated low byte of
  // the record's sum: 10 + 16 * FF = 1000 gives 00; the second record adds 10 for its address,
  // sums to 1010 and gives F0.
  EXPECT_EQ(ReadFile(rig.dir / "out.hex"),
            ":10000000" + ff32 + "00\r\n:10001000" + ff32 + "F0\r\n:00000001FF\r\n");
  EXPECT_EQ(rig.DataFileNameText(), rig.dir / "out.hex");
  EXPECT_EQ(rig.OpenWindows(), 0u);
  EXPECT_FALSE(rig.k.ctx.Ending());
}

TEST(SaveDataFile, TheDefaultLengthIsTheRestOfTheBufferUpToTheChip) {
  struct Case {
    std::uint8_t chip;
    const char* start;
    const char* preset;
    std::size_t bytes;
  };
  // The preset is the smaller of the chip's size and what is left of the 0x20000-byte buffer. The
  // 2764 is the limit in the first case (2000); for the 27256 at 1C000 the buffer ends first:
  // 20000 - 1C000 = 4000, below the chip's 8000.
  for (const Case& c : {Case{Chip2764, "0", "02000", 0x2000}, Case{Chip271001, "0", "20000", 0x20000},
                        Case{Chip271001, "1FFF0", "00010", 0x10}, Case{Chip27256, "1C000", "04000", 0x4000}}) {
    FileCommandRig rig(TestSetup().ChipType(c.chip));
    rig.k.ctx.dataBuffer = testing::PatternBuffer(2);
    rig.Answer({rig.dir / "out.bin", c.start, ""});
    rig.Save();
    EXPECT_TRUE(rig.Saw(13, std::string("Data length, bytes (hex):   ") + c.preset)) << c.preset;
    const auto start = static_cast<std::int32_t>(std::stoi(c.start, nullptr, 16));
    EXPECT_EQ(ReadFile(rig.dir / "out.bin"), BufferBytes(rig.Buffer(), start, static_cast<std::int32_t>(c.bytes)));
  }
}

TEST(SaveDataFile, ALengthOfZeroAndAnOldFileReplaced) {
  struct Case {
    bool hex;
    const char* length;
    std::string expected;
  };
  // With length 0, binary gives an empty file, while hex still gives a data record without data
  // before the end record. A length of 30000 is no error: it is cut to the 20000 bytes the buffer
  // holds.
  for (const Case& c : {Case{false, "0", ""}, Case{true, "0", ":0000000000\r\n:00000001FF\r\n"},
                        Case{false, "3", "\xFF\xFF\xFF"}, Case{false, "30000", std::string(0x20000, '\xFF')}}) {
    FileCommandRig rig({}, c.hex);
    // The old file is longer than each expected result, so bytes left over from it would show.
    WriteFile(rig.dir / "old.dat", std::string(0x30000, 'x'));
    rig.Answer({rig.dir / "old.dat", "0", c.length});
    rig.Save();
    EXPECT_EQ(ReadFile(rig.dir / "old.dat"), c.expected) << c.length;
    EXPECT_FALSE(rig.Saw(24, "Error")) << c.length;
    EXPECT_FALSE(rig.Saw(24, "disk")) << c.length;
  }
}

TEST(SaveDataFile, WrongAnswersAndAMissingFolder) {
  struct Case {
    std::string name;
    std::initializer_list<std::string_view> answers;
    const char* message;
  };
  // Each list stops at the answer that fails. 20000 is the first address past the buffer, and a
  // bad folder is reported only after address and length are given.
  const Case cases[] = {
      {"a.bin", {"x"}, "Error in address"},
      {"a.bin", {"20000"}, "Address is out of range"},
      {"a.bin", {"0", "-"}, "Error in data length"},
      {"no/such/folder/a.bin", {"0", "10"}, "Error in drive or directory name"},
      {"", {"0", "10"}, "Error in drive or directory name"},  // the folder itself
  };
  for (const Case& c : cases) {
    FileCommandRig rig;
    rig.Answer({c.name.empty() ? rig.dir.Path().string() + "/" : rig.dir / c.name});
    rig.Answer(c.answers);
    rig.k.Press(textui::keys::Character(' '));
    rig.Save();
    EXPECT_TRUE(rig.SawError(c.message)) << c.message;
    EXPECT_FALSE(std::filesystem::exists(rig.dir / "a.bin")) << c.message;
    EXPECT_EQ(rig.OpenWindows(), 0u);
    EXPECT_EQ(rig.k.Keys().Pending(), 0u) << c.message;
    if (!c.name.empty()) {
      EXPECT_EQ(rig.DataFileNameText(), rig.dir / c.name) << "the expanded name stays";
    }
  }
}

TEST(SaveDataFile, ARelativeNameIsStoredInFull) {
  FileCommandRig rig;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(rig.dir.Path());
  rig.Answer({"./sub/../rel.bin", "0", "1"});
  rig.Save();
  std::filesystem::current_path(previous);
  EXPECT_EQ(rig.DataFileNameText(), rig.dir / "rel.bin");
  EXPECT_EQ(ReadFile(rig.dir / "rel.bin"), "\xFF");
  EXPECT_EQ(rig.k.Screen().RowText(25).substr(37, 26), (rig.dir / "rel.bin").substr(0, 26));  // the status line
}

TEST(SaveDataFile, AFullDiskInBinaryIsAMessage) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FileCommandRig rig;
  rig.Answer({"/dev/full", "0", ""});
  rig.k.Press(textui::keys::Character(' '));
  rig.Save();
  EXPECT_TRUE(rig.SawError("Insufficient disk space"));
  EXPECT_FALSE(rig.k.ctx.Ending());
  EXPECT_EQ(rig.OpenWindows(), 0u);
}

// The same failure as in binary, but in hex it also sets Ending(), with exit code 0.
TEST(SaveDataFile, ALineThatCannotBeWrittenEndsTheProgram) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  FileCommandRig rig({}, true);
  rig.Answer({"/dev/full", "0", ""});
  rig.k.Press(textui::keys::Character(' '));
  rig.Save();
  EXPECT_TRUE(rig.SawError("Disk I/O error: program terminated."));
  EXPECT_TRUE(rig.k.ctx.Ending());
  EXPECT_EQ(rig.k.ctx.end.exitCode, 0);
  EXPECT_EQ(rig.OpenWindows(), 0u);
  EXPECT_EQ(rig.k.Keys().Pending(), 0u);
}

// A file size limit below the save stands for a disk that fills up during it.
class FileSizeLimit {
 public:
  // Writing past the limit raises SIGXFSZ, which by default kills the process. With the signal
  // ignored, the write fails with an error that the save can report.
  explicit FileSizeLimit(rlim_t bytes) : previous_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    // Only the soft limit drops. The hard one stays, so the destructor can raise the limit again
    // without privileges.
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  // The limit goes back before the signal: the other way round, the low limit would be in force
  // for a moment with the previous action restored.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int);
};

TEST(SaveDataFile, AFullDiskLeavesTheGoodFileAsItWas) {
  // Same messages as ever, but the file saved over is the old one, whole.
  for (const bool hex : {false, true}) {
    FileCommandRig rig({}, hex);
    const std::string good = rig.dir / "good.bin";
    WriteFile(good, std::string(0x9000, 'g'));
    // 0x10000 bytes against a limit of 0x4000, so the save fails part way. The old file's 0x9000
    // bytes were written before the limit applied.
    rig.Answer({good, "0", "10000"});
    rig.k.Press(textui::keys::Character(' '));
    // The box waits for a key: a kill then must find only the old file in the folder.
    long filesAtTheBox = -1;
    // The count starts at -1, so finding 1 later also proves that this hook ran.
    rig.k.OnKey([&](const textui::Screen& screen) {
      rig.screens.push_back(screen.DumpText());
      filesAtTheBox = std::distance(std::filesystem::directory_iterator(rig.dir.Path()),
                                    std::filesystem::directory_iterator());
    });
    {
      const FileSizeLimit limit(0x4000);
      rig.Save();
    }
    EXPECT_TRUE(rig.SawError(hex ? "Disk I/O error: program terminated." : "Insufficient disk space")) << hex;
    EXPECT_EQ(filesAtTheBox, 1) << hex << ": the new file gone before the box";
    EXPECT_EQ(ReadFile(good), std::string(0x9000, 'g')) << hex;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.Path()), std::filesystem::directory_iterator()), 1)
        << hex << ": no temporary file left";
    EXPECT_EQ(rig.OpenWindows(), 0u);
  }
}

}  // namespace
}  // namespace q19::kestrel
