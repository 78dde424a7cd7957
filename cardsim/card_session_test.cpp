// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/card_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cardsim/chip_image.h"
#include "portio/test_as_user.h"
#include "cardsim/test_programmer.h"

namespace q19::cardsim {
namespace {

using testing::ProgramResult;
using testing::TestProgrammer;
using testing::VppBits;

// Runs card sessions against real files in a temporary folder and on a virtual clock, so delays
// take no real time and time stamps are exact. A test usually turns arguments into options with
// Emulated, opens the card, drives its bus through a TestProgrammer and then looks at the image or
// trace file on disk. SetUp gives each test an empty folder and TearDown removes it, which lets
// tests count the files left in it. Sessions opened in one test share its clock, so time runs on
// from one to the next.
class CardSessionTest : public ::testing::Test {
 protected:
  // The folder name joins the seed of the test run and the name of the test. What an earlier run
  // left under that name is removed first, as a leftover image would be opened instead of created.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("q19_cardsim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The card is set directly, so a test lists only the options it is about. An argument the parser
  // does not take fails the test here instead of being dropped unnoticed.
  CardOptions Emulated(std::initializer_list<std::string> args) {
    CardOptions options;
    options.card = CardChoice::Emulated;
    for (const std::string& arg : args) {
      const OptionParse parsed = ParseCardOption(arg, options);
      EXPECT_EQ(parsed.result, OptionResult::Handled) << arg << ": " << parsed.error;
    }
    return options;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  // The programmer's sequences on the session's card, powered at 5 V with `vpp` chosen.
  TestProgrammer Powered(CardSession& session, ChipKind kind, Vpp vpp) {
    TestProgrammer programmer(session.Bus(), clock_, kind);
    programmer.vpp = VppBits(vpp);
    programmer.CardIdle();
    programmer.PowerUp(5);
    return programmer;
  }

  std::filesystem::path dir_;
  portio::VirtualClock clock_;
};

TEST_F(CardSessionTest, TheImageKeepsWhatWasProgrammedAcrossTwoRuns) {
  const CardOptions options = Emulated({"--socket=2764:" + Path("chip.bin")});
  {
    CardOpen open = OpenCard(options, clock_);
    ASSERT_TRUE(open.session) << open.error;
    // 0x2000 bytes are the 8 KiB of a 2764. The file has its full size as soon as the card is
    // open, before a byte is programmed.
    ASSERT_EQ(std::filesystem::file_size(Path("chip.bin")), 0x2000u);  // created erased
    TestProgrammer programmer = Powered(*open.session, ChipKind::k2764, Vpp::V21);
    EXPECT_EQ(programmer.ProgramChipByte(0x1234, 0xA5), ProgramResult::Ok);
    programmer.CardIdle();
    EXPECT_EQ(open.session->Close(), "");
  }
  // The first session is gone by now, so only the file can have carried the byte over. The
  // neighbour at 0x1235 is read as well, to show that the write touched one cell.
  CardOpen again = OpenCard(options, clock_);
  ASSERT_TRUE(again.session) << again.error;
  TestProgrammer programmer(again.session->Bus(), clock_, ChipKind::k2764);
  programmer.CardIdle();
  programmer.PowerUp(5);
  EXPECT_EQ(programmer.ReadChipByte(0x1234), 0xA5);
  EXPECT_EQ(programmer.ReadChipByte(0x1235), 0xFF);
  ASSERT_NE(again.session->Emulator(), nullptr);
  EXPECT_EQ(again.session->Emulator()->SocketChip()->Image()[0x1234], 0xA5);
}

TEST_F(CardSessionTest, An8751ImageIsItsProgramMemoryUntilTheLockIsProgrammed) {
  const CardOptions options = Emulated({"--socket=8751:" + Path("mcu.bin")});
  // Each call is a whole run, from open to close, so the calls share nothing but the image file. A
  // failed ASSERT in here leaves only the lambda, not the test.
  const auto run = [&](std::uint32_t address, std::uint8_t value) {
    CardOpen open = OpenCard(options, clock_);
    ASSERT_TRUE(open.session) << open.error;
    TestProgrammer programmer = Powered(*open.session, ChipKind::k8751, Vpp::V21);
    programmer.ProgramChipByte(address, value);
    programmer.CardIdle();
    EXPECT_EQ(open.session->Close(), "");
  };
  // 0x0FFF is the last byte of the 4 KiB program memory. Programming it must not make the file
  // longer, though the lock comes next.
  run(0x0FFF, 0x12);
  std::ifstream file(Path("mcu.bin"), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(bytes.size(), 0x1000u);  // created erased, kept at 4 KiB
  EXPECT_EQ(bytes[0x0FFF], 0x12);
  // Programming the lock adds one byte to the file: 0x1000 bytes of program memory plus one make
  // 0x1001. The longer file is how the next run knows that the chip is locked.
  run(k8751LockAddress, 0x00);
  EXPECT_EQ(std::filesystem::file_size(Path("mcu.bin")), 0x1001u);
  CardOpen again = OpenCard(options, clock_);
  ASSERT_TRUE(again.session) << again.error;
  EXPECT_TRUE(again.session->Emulator()->SocketChip()->Locked());
  TestProgrammer programmer(again.session->Bus(), clock_, ChipKind::k8751);
  programmer.CardIdle();
  programmer.PowerUp(5);
  // The file still holds 0x12 at this address, but a locked chip does not give its program away
  // and reads as 0xFF.
  EXPECT_EQ(programmer.ReadChipByte(0x0FFF), 0xFF);
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST_F(CardSessionTest, EveryProgrammedByteIsInTheFileAtOnce) {
  // As on a real chip, nothing waits for the end of the run: a program killed in the
  // middle of a write leaves every byte it programmed in the image.
  CardOpen open = OpenCard(Emulated({"--socket=2764:" + Path("chip.bin")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  TestProgrammer programmer = Powered(*open.session, ChipKind::k2764, Vpp::V21);
  ASSERT_EQ(programmer.ProgramChipByte(0x0100, 0x3C), ProgramResult::Ok);
  // Read while the session is still open, with no flush or close before it, so the byte must have
  // reached the file during the programming itself.
  std::vector<char> bytes = FileBytes(Path("chip.bin"));
  ASSERT_EQ(bytes.size(), 0x2000u);
  EXPECT_EQ(bytes[0x0100], 0x3C);
  // The cast matters where char is signed: the byte 0xFF is then -1 and would not equal the int
  // 255. Values below 0x80, such as 0x3C, compare equal without it.
  EXPECT_EQ(bytes[0x0101], static_cast<char>(0xFF));
  ASSERT_EQ(programmer.ProgramChipByte(0x1FFF, 0x00), ProgramResult::Ok);
  EXPECT_EQ(FileBytes(Path("chip.bin"))[0x1FFF], 0x00);
  EXPECT_EQ(open.session->Close(), "");
}

TEST_F(CardSessionTest, ASparseImageGetsItsBlocksAtTheOpen) {
  // A programmed cell is a store into the shared mapping: in a hole of the file, on a full
  // disk, it would kill the program; so the open claims the blocks, where a full disk is an
  // error line.
  { std::ofstream(Path("holes.bin"), std::ios::binary); }
  // Growing an empty file to 0x8000 bytes writes no data, so its whole length is one hole. The
  // size is that of a 27256, which lets the image pass the size check.
  std::filesystem::resize_file(Path("holes.bin"), 0x8000);
  struct stat before {};
  ASSERT_EQ(::stat(Path("holes.bin").c_str(), &before), 0);
  // st_blocks counts units of 512 bytes, so a file of 0x8000 bytes with no holes has at least 64
  // of them. Where the blocks are there from the start, the test has nothing to show.
  if (before.st_blocks * 512 >= before.st_size) GTEST_SKIP() << "this file system keeps no holes";
  ImageOpen open = OpenChipImage(Path("holes.bin"), ChipKind::k27256);
  ASSERT_EQ(open.error, "");
  struct stat after {};
  ASSERT_EQ(::stat(Path("holes.bin").c_str(), &after), 0);
  EXPECT_GE(after.st_blocks * 512, after.st_size);
  // A hole reads as zeros. Claiming the blocks must leave that content alone and not turn it into
  // the 0xFF of an erased chip.
  EXPECT_EQ(open.bytes, std::vector<std::uint8_t>(0x8000, 0x00));
  EXPECT_EQ(open.file->Close(), "");
}

TEST_F(CardSessionTest, AnImageThroughALinkIsWrittenInPlaceKeepingItsMode) {
  namespace fs = std::filesystem;
  { CardOpen open = OpenCard(Emulated({"--socket=2716:" + Path("real.bin")}), clock_); }
  // Mode 0640 is set by hand so that a change would show. Writing a new file and renaming it over
  // the old one could lose the mode, the inode and the link, which are each checked below.
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(Path("real.bin"), mode);
  fs::create_symlink(Path("real.bin"), Path("link.bin"));
  struct stat before {};
  ASSERT_EQ(::stat(Path("real.bin").c_str(), &before), 0);
  {
    CardOpen open = OpenCard(Emulated({"--socket=2716:" + Path("link.bin")}), clock_);
    ASSERT_TRUE(open.session) << open.error;
    TestProgrammer programmer = Powered(*open.session, ChipKind::k2716, Vpp::V25);
    programmer.ProgramChipByte(0x0010, 0x00);
    programmer.CardIdle();
    EXPECT_EQ(open.session->Close(), "");
  }
  EXPECT_TRUE(fs::is_symlink(Path("link.bin")));
  EXPECT_EQ(FileBytes(Path("real.bin"))[0x0010], 0x00);
  EXPECT_EQ(fs::status(Path("real.bin")).permissions(), mode);
  struct stat after {};
  ASSERT_EQ(::stat(Path("real.bin").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, written in place
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  // The two entries are real.bin and the link to it.
  EXPECT_EQ(files, 2);  // no temporary file
}

TEST_F(CardSessionTest, ALinkToAMissingFileIsSaidToBeOne) {
  // A symbolic link can be made without its target. A plain open that creates missing files would
  // follow the link and make gone.bin, so the test also checks that this file did not appear.
  std::filesystem::create_symlink(Path("gone.bin"), Path("dangling.bin"));
  CardOpen open = OpenCard(Emulated({"--socket=27256:" + Path("dangling.bin")}), clock_);
  EXPECT_EQ(open.session, nullptr);
  EXPECT_EQ(open.error, "chip image " + Path("dangling.bin") + ": a link to a missing file");
  EXPECT_FALSE(std::filesystem::exists(Path("gone.bin")));
}

TEST_F(CardSessionTest, AnImageTheUserMayNotWriteIsRefusedAtTheStart) {
  namespace fs = std::filesystem;
  { CardOpen open = OpenCard(Emulated({"--socket=2716:" + Path("ro.bin")}), clock_); }
  fs::permissions(Path("ro.bin"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir_, fs::perms::all);  // a folder the user may write to
  // Root may write to a file whatever its mode says, so the open is tried as an ordinary user. The
  // folder is open to all, which leaves the mode of the file as the one reason for the refusal.
  EXPECT_EQ(portio::testing::AsOrdinaryUser([&] { return OpenChipImage(Path("ro.bin"), ChipKind::k2716).error; }),
            "chip image " + Path("ro.bin") + ": cannot be opened for writing: Permission denied");
  EXPECT_EQ(fs::status(Path("ro.bin")).permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(CardSessionTest, AFailedStartLeavesNoNewImage) {
  // The image is created before the trace file is tried, so it exists for a moment and has to be
  // removed again when the trace fails.
  CardOpen open = OpenCard(Emulated({"--socket=2716:" + Path("new.bin"), "--trace=" + Path("no/such/run.trace")}), clock_);
  EXPECT_EQ(open.session, nullptr);
  EXPECT_FALSE(std::filesystem::exists(Path("new.bin")));
  // With a number field the file made is new-01.bin, not the name in the option. The removal must
  // go by the name in use, or the folder would not be empty.
  CardOpen numbered = OpenCard(Emulated({"--socket=2716:" + Path("new-%02d.bin"), "--trace=" + Path("no/such/run.trace")}), clock_);
  EXPECT_EQ(numbered.session, nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(CardSessionTest, WithoutAnImageTheChipIsErasedAndNotKept) {
  CardOpen open = OpenCard(Emulated({"--socket=2716"}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  const std::vector<std::uint8_t>& image = open.session->Emulator()->SocketChip()->Image();
  EXPECT_EQ(image, std::vector<std::uint8_t>(0x800, 0xFF));
  EXPECT_EQ(open.session->Close(), "");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(CardSessionTest, AnImageOfTheWrongSizeIsRefusedAndLeftAsItIs) {
  { std::ofstream(Path("short.bin"), std::ios::binary) << "abc"; }
  // A 27512 needs 0x10000 bytes and the file has 3. It is neither padded nor cut to fit, since it
  // may be some other file named by mistake.
  CardOpen open = OpenCard(Emulated({"--socket=27512:" + Path("short.bin")}), clock_);
  EXPECT_EQ(open.session, nullptr);
  EXPECT_NE(open.error.find("short.bin"), std::string::npos) << open.error;
  EXPECT_EQ(std::filesystem::file_size(Path("short.bin")), 3u);

  CardOpen directory = OpenCard(Emulated({"--socket=2716:" + dir_.string()}), clock_);
  EXPECT_EQ(directory.session, nullptr);
  CardOpen nowhere = OpenCard(Emulated({"--socket=2716:" + Path("no/such/dir/chip.bin")}), clock_);
  EXPECT_EQ(nowhere.session, nullptr);
  EXPECT_FALSE(nowhere.error.empty());
}

TEST_F(CardSessionTest, TheTraceHoldsEveryAccessAndTheWarnings) {
  CardOpen open = OpenCard(Emulated({"--socket=2716", "--trace=" + Path("run.trace")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  ASSERT_NE(open.session->Recorder(), nullptr);
  portio::PortBus& bus = open.session->Bus();
  bus.Out(portio::kPortControl, 0x82);
  clock_.Delay(3);
  bus.In(portio::kPortB);
  bus.Out(portio::kPortA, 0x41);  // socket code 1, 12.5 V level, Vcc off
  bus.Out(portio::kPortC, 0x4C);  // VppSwitch with the control strobe, outputs off
  EXPECT_EQ(open.session->Close(), "");
  // SetDelayHook hands back the hook it replaces, so null here means that Close() restored the
  // empty one from before the trace.
  ASSERT_TRUE(clock_.SetDelayHook(nullptr) == nullptr);  // the session took its hook away

  std::ifstream file(Path("run.trace"));
  std::stringstream text;
  text << file.rdbuf();
  // Delay(3) moves the stamp from 0 to 3000, and the accesses after it share that stamp because
  // the virtual clock moves only by delays. The warning stands right after the access that caused
  // it.
  EXPECT_EQ(text.str(), std::string(portio::kTraceHeader) +
                            "\n0 out 343 82\n3000 in 341 00\n3000 out 340 41\n3000 out 342 4C\n"
                            "3000 warning programming voltage switched on with Vcc off\n");
}

TEST_F(CardSessionTest, TheTraceFileHasEveryAccessBeforeEachDelay) {
  // So `tail -f` shows what was sent while the program waits.
  CardOpen open = OpenCard(Emulated({"--trace=" + Path("run.trace")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  open.session->Bus().Out(portio::kPortControl, 0x9B);
  // Even the header line is still in the stream's buffer, so the file exists but is empty.
  EXPECT_EQ(FileBytes(Path("run.trace")).size(), 0u);  // still held in memory
  // The delay runs the session's hook, which flushes. The access keeps stamp 0, the time at which
  // it was made, while the next one gets 20000.
  clock_.Delay(20);
  const std::vector<char> bytes = FileBytes(Path("run.trace"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string(portio::kTraceHeader) + "\n0 out 343 9B\n");
  open.session->Bus().Out(portio::kPortControl, 0x82);
  open.session->FlushTrace();  // the program's key waits
  EXPECT_EQ(FileBytes(Path("run.trace")).size(), bytes.size() + std::string("20000 out 343 82\n").size());
}

TEST_F(CardSessionTest, AnUncreatableTraceFileIsAnError) {
  CardOpen open = OpenCard(Emulated({"--trace=" + Path("no/such/run.trace")}), clock_);
  EXPECT_EQ(open.session, nullptr);
  EXPECT_NE(open.error.find("run.trace"), std::string::npos) << open.error;
}

TEST_F(CardSessionTest, EachChipOfARunHasItsOwnNumberedImage) {
  CardOpen open = OpenCard(Emulated({"--socket=2764:" + Path("chip-%03d.bin")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  CardSession& session = *open.session;
  EXPECT_EQ(session.ChipNumber(), 1u);
  TestProgrammer programmer(session.Bus(), clock_, ChipKind::k2764);
  programmer.vpp = VppBits(Vpp::V21);
  for (unsigned number = 1; number <= 3; ++number) {
    // The first turn takes out the chip that OpenCard put in and then puts number 1 in again, so
    // chip-001.bin is opened a second time and must still be erased.
    EXPECT_EQ(session.TakeChipOut(), "");
    EXPECT_EQ(session.Emulator()->SocketChip(), nullptr);  // the socket is empty while the user changes chips
    EXPECT_EQ(session.ChipNumber(), 0u);
    ASSERT_EQ(session.PutChipIn(number), "");
    EXPECT_EQ(session.ChipNumber(), number);
    programmer.CardIdle();
    programmer.PowerUp(5);
    EXPECT_EQ(programmer.ReadChipByte(0x0010), 0xFF) << "chip " << number << " comes erased";
    ASSERT_EQ(programmer.ProgramChipByte(0x0010, static_cast<std::uint8_t>(number)), ProgramResult::Ok);
    programmer.CardIdle();
  }
  EXPECT_EQ(session.Close(), "");
  for (unsigned number = 1; number <= 3; ++number) {
    // One digit after "chip-00" matches %03d only for numbers up to 9, which is enough for these
    // three.
    const std::vector<char> bytes = FileBytes(Path(("chip-00" + std::to_string(number) + ".bin").c_str()));
    ASSERT_EQ(bytes.size(), 0x2000u) << number;
    EXPECT_EQ(bytes[0x0010], static_cast<char>(number));
  }
  // The emulator outlives Close(), so its warnings can still be read. There are none because
  // CardIdle comes before each change of chip.
  EXPECT_TRUE(session.Emulator()->Warnings().empty());
}

TEST_F(CardSessionTest, WithoutANumberEveryChipIsTheSameImage) {
  CardOpen open = OpenCard(Emulated({"--socket=2716:" + Path("one.bin")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  TestProgrammer programmer(open.session->Bus(), clock_, ChipKind::k2716);
  programmer.vpp = VppBits(Vpp::V25);
  programmer.CardIdle();
  programmer.PowerUp(5);
  ASSERT_EQ(programmer.ProgramChipByte(0x0020, 0x5A), ProgramResult::Ok);
  programmer.CardIdle();
  ASSERT_EQ(open.session->TakeChipOut(), "");
  // The name has no number field, so chip 2 opens one.bin again and brings back the byte
  // programmed as chip 1.
  ASSERT_EQ(open.session->PutChipIn(2), "");
  programmer.PowerUp(5);
  EXPECT_EQ(programmer.ReadChipByte(0x0020), 0x5A);
  programmer.CardIdle();
  EXPECT_EQ(open.session->Close(), "");
  EXPECT_EQ(FileBytes(Path("one.bin"))[0x0020], 0x5A);
}

TEST_F(CardSessionTest, FaultsApplyToEveryChipAndEachChipHasItsOwnSeed) {
  const CardOptions options = Emulated({"--socket=27256", "--fault=weak:100", "--seed=7"});
  // The pulses needed by cells 0 to 255 serve as a fingerprint of the chip's seed. The weak cell
  // at 0x100 is cell 256, just past them, so the fault does not disturb the comparison.
  const auto slowCells = [](CardSession& session) {
    std::vector<unsigned> pulses;
    for (std::uint32_t cell = 0; cell < 256; ++cell) pulses.push_back(session.Emulator()->SocketChip()->PulsesNeeded(cell));
    return pulses;
  };
  CardOpen open = OpenCard(options, clock_);
  ASSERT_TRUE(open.session) << open.error;
  const std::vector<unsigned> first = slowCells(*open.session);
  // Chip 1 is the chip of --seed itself, as a single job has it.
  const Chip seven(ChipKind::k27256, {}, 7);
  for (std::uint32_t cell = 0; cell < first.size(); ++cell) ASSERT_EQ(first[cell], seven.PulsesNeeded(cell)) << cell;
  ASSERT_EQ(open.session->PutChipIn(2), "");  // takes chip 1 out first
  const std::vector<unsigned> second = slowCells(*open.session);
  EXPECT_NE(second, first);
  ASSERT_EQ(open.session->PutChipIn(3), "");
  EXPECT_NE(slowCells(*open.session), second);
  TestProgrammer programmer(open.session->Bus(), clock_, ChipKind::k27256);
  programmer.vpp = VppBits(KindInfo(ChipKind::k27256).vpp);
  programmer.CardIdle();
  programmer.PowerUp(5);
  // Chip 3 is in the socket now, which shows that a fault from the options holds for later chips
  // and not just for the first.
  EXPECT_EQ(programmer.ProgramChipByte(0x0100, 0x00), ProgramResult::NotVerified);  // the weak cell
  programmer.CardIdle();
  EXPECT_EQ(open.session->Close(), "");

  // Another run, its first chip put in as number 2: the same chip 2.
  CardOpen again = OpenCard(options, clock_, FirstChip::Later);
  ASSERT_TRUE(again.session) << again.error;
  ASSERT_EQ(again.session->PutChipIn(2), "");
  // The same seed and the same number give the same cells although this run had no chip 1, so a
  // run can be resumed in the middle.
  EXPECT_EQ(slowCells(*again.session), second);
  EXPECT_NE(ChipSeed(7, 2), ChipSeed(8, 2));
  EXPECT_NE(ChipSeed(7, 2), ChipSeed(7, 3));
}

TEST_F(CardSessionTest, AnEmptySocketAtTheStartMakesNoImageUntilAChipGoesIn) {
  CardOpen open = OpenCard(Emulated({"--socket=2764:" + Path("chip-%03d.bin")}), clock_, FirstChip::Later);
  ASSERT_TRUE(open.session) << open.error;
  EXPECT_EQ(open.session->Emulator()->SocketChip(), nullptr);
  EXPECT_EQ(open.session->ChipNumber(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("chip-001.bin")));
  // Taking a chip out of an empty socket is no error, so a program can treat its first chip like
  // the others.
  ASSERT_EQ(open.session->TakeChipOut(), "");
  ASSERT_EQ(open.session->PutChipIn(41), "");
  EXPECT_TRUE(std::filesystem::exists(Path("chip-041.bin")));
  EXPECT_EQ(open.session->Close(), "");
  // One file in the folder, chip-041.bin: opening the card did not create an image for chip 1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
}

TEST_F(CardSessionTest, ARunsCardKeepsNoPulseList) {
  // The pulse list is for tests: a run that programs chip after chip must not grow by it.
  CardOpen open = OpenCard(Emulated({"--socket=2764"}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  TestProgrammer programmer = Powered(*open.session, ChipKind::k2764, KindInfo(ChipKind::k2764).vpp);
  ASSERT_EQ(programmer.ProgramChipByte(0x0010, 0x00), ProgramResult::Ok);
  programmer.CardIdle();
  EXPECT_EQ(open.session->Emulator()->SocketChip()->Image()[0x0010], 0x00);
  // EXPECT_DEATH runs the call in a child process and looks for the text in its error output. The
  // session in this process goes on and can be closed as usual.
  EXPECT_DEATH((void)open.session->Emulator()->Pulses(), "keeps no pulses");
  EXPECT_EQ(open.session->Close(), "");
}

TEST_F(CardSessionTest, AChipChangedUnderPowerIsWarnedInTheTrace) {
  CardOpen open = OpenCard(Emulated({"--socket=2764", "--trace=" + Path("run.trace")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  TestProgrammer programmer(open.session->Bus(), clock_, ChipKind::k2764);
  programmer.CardIdle();
  programmer.PowerUp(5);
  // No CardIdle comes before this, so the supply is still on while the chip is changed.
  ASSERT_EQ(open.session->TakeChipOut(), "");
  ASSERT_EQ(open.session->PutChipIn(2), "");
  programmer.CardIdle();
  EXPECT_EQ(open.session->Close(), "");
  std::ifstream file(Path("run.trace"));
  std::vector<std::string> notes;
  for (std::string line; std::getline(file, line);) {
    if (line[0] == '#') continue;
    // Cuts the time stamp, up to the first space, so that the notes compare by text alone: "0
    // socket empty" becomes "socket empty".
    const std::string text = line.substr(line.find(' ') + 1);
    if (!text.starts_with("in ") && !text.starts_with("out ")) notes.push_back(text);
  }
  // Each warning comes before its note, because the session calls the emulator first and writes
  // the note afterwards. Chip 1 has no note, as it went in before the recorder was there.
  EXPECT_EQ(notes, (std::vector<std::string>{"warning chip taken out of the socket with Vcc on", "socket empty",
                                             "warning chip put into the socket with Vcc on", "chip 2 in the socket"}));
}

TEST_F(CardSessionTest, AChipWhoseImageCannotBeUsedLeavesTheSocketEmpty) {
  CardOpen open = OpenCard(Emulated({"--socket=27512:" + Path("c%d.bin")}), clock_);
  ASSERT_TRUE(open.session) << open.error;
  { std::ofstream(Path("c2.bin"), std::ios::binary) << "short"; }
  // The bad file is written after the card was opened, so chip 1 starts well and only the change
  // to chip 2 fails. Chip 1 is already out by then and does not come back.
  const std::string error = open.session->PutChipIn(2);
  EXPECT_NE(error.find("c2.bin"), std::string::npos) << error;
  EXPECT_EQ(open.session->Emulator()->SocketChip(), nullptr);
  EXPECT_EQ(open.session->ChipNumber(), 0u);
  EXPECT_EQ(std::filesystem::file_size(Path("c2.bin")), 5u);
  // The failure does not end the session: the next number goes into the empty socket and gets a
  // new image of full size.
  EXPECT_EQ(open.session->PutChipIn(3), "");
  EXPECT_EQ(std::filesystem::file_size(Path("c3.bin")), 0x10000u);
}

TEST_F(CardSessionTest, FastMakesAVirtualClock) {
  CardOptions options = Emulated({"--fast"});
  // The clock returned is a temporary that lives to the end of the comparison, so the pointer from
  // the cast is tested but not kept.
  EXPECT_NE(dynamic_cast<portio::VirtualClock*>(MakeRunClock(options).get()), nullptr);
  options.fast = false;
  EXPECT_NE(dynamic_cast<portio::SteadyClock*>(MakeRunClock(options).get()), nullptr);
}

}  // namespace
}  // namespace q19::cardsim
