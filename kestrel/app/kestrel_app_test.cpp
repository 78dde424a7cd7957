// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/app/kestrel_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <tuple>

#include "kestrel/kit/boxes.h"
#include "kestrel/kit/kestrel_test_support.h"

namespace q19::kestrel {
namespace {

namespace fs = std::filesystem;
using testing::TestKestrel;
using testing::TestSetup;

// Runs the whole program against a simulated card, with typed keys and a scratch settings file,
// and checks what is left behind: the file's bytes, the screen, the card's lines and the exit
// status. Each test writes a settings record or leaves it out, queues its keys, calls RunKestrel
// and compares. Key callbacks look at the screen while the program waits, since boxes and windows
// are gone by the time it returns.
class KestrelRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and test name keep parallel runs apart. A parameterized name such as
    // "EndsWithStatusZeroAndLeavesTheFileAlone/NoCard" contains a slash, so parent folders may
    // have to be made as well.
    dir_ = fs::temp_directory_path() /
           ("kestrel-run-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Cfg() const { return dir_ / "KESTREL.CFG"; }
  void WriteCfg(const std::vector<std::uint8_t>& bytes) const {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // program reads them.
    std::ofstream(Cfg(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::uint8_t> ReadCfg() const {
    std::ifstream in(Cfg(), std::ios::binary);
    // A missing file gives an empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::vector<std::uint8_t> Record() {
    std::vector<std::uint8_t> bytes(SettingsSize, 0);
    // Nearly every byte holds its own index modulo 256, so a byte that is lost, moved or changed
    // in the rewrite shows up in the comparison. The lines below replace those that need a fixed
    // value.
    for (std::size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    bytes[0] = Chip27256;
    bytes[1] = 4;  // "\x02\x03\x04\x05" as the name
    bytes[257] = 1;  // Write with Vcc=6v stored On
    bytes[258] = 0;
    bytes[259] = 1;
    bytes[260] = 0;
    bytes[287] = 1;
    return bytes;
  }

  fs::path dir_;
};

// Judges by the simulated lines themselves, not by which calls were made: supply off, control and
// port C at zero, programming voltage switched off.
bool CardIdle(const TestKestrel& k) {
  const auto& lines = k.card.Lines();
  return !lines.VccOn() && lines.control == 0 && lines.portC == 0 && !lines.VppSwitchOn();
}

TEST_F(KestrelRun, QuitRewritesTheSameRecordWithTheSixVoltOptionOff) {
  const auto original = Record();
  WriteCfg(original);
  TestKestrel k;
  k.Type("C");
  EXPECT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  // RunKestrel switches this option off before the menu appears, so byte 257 is the one byte that
  // may differ after quitting.
  auto expected = original;
  expected[257] = 0;
  EXPECT_EQ(ReadCfg(), expected);
  EXPECT_TRUE(CardIdle(k));
  EXPECT_EQ(k.Keys().ReadsPastEnd(), 0);
}

// What the card sees, without the times.
std::vector<std::tuple<std::uint16_t, portio::PortDirection, std::uint8_t>> AccessesFrom(
    const portio::RecordingPortBus& bus, std::size_t first) {
  std::vector<std::tuple<std::uint16_t, portio::PortDirection, std::uint8_t>> list;
  const auto& all = bus.Accesses();
  for (std::size_t i = first; i < all.size(); ++i) list.emplace_back(all[i].port, all[i].direction, all[i].value);
  return list;
}

TEST_F(KestrelRun, AfterQuitTheCardIsIdledOnceMore) {
  WriteCfg(Record());
  TestKestrel k;
  std::size_t atQuit = 0;
  // Overwritten at each key, so it ends up as the access count at the wait for "C". Quitting runs
  // no command, and all later accesses therefore come from the guard in RunKestrel.
  k.OnKey([&](const textui::Screen&) { atQuit = k.bus.Accesses().size(); });
  k.Type("C");
  ASSERT_EQ(RunKestrel(k.ctx, Cfg()), 0);

  TestKestrel lone;
  lone.ctx.card.CardIdle();  // the images an idle card leaves are those of a fresh one
  lone.ctx.card.CardIdle();
  // Both idles make the same number of accesses, so the second half of the list is an idle on a
  // card that was idle already.
  const std::size_t half = lone.bus.Accesses().size() / 2;
  EXPECT_EQ(AccessesFrom(k.bus, atQuit), AccessesFrom(lone.bus, half));
}

TEST_F(KestrelRun, AnEmptySettingsFileRunsOnTheStartValues) {
  WriteCfg({});
  TestKestrel k(TestSetup().Chip(Chip2716, cardsim::ChipKind::k2716));  // the start values: all 0
  k.Type("C");
  EXPECT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  // Quitting turns the empty file into a full record of SettingsSize bytes.
  const auto bytes = ReadCfg();
  ASSERT_EQ(bytes.size(), SettingsSize);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(SettingsSize, 0));
}

TEST_F(KestrelRun, QuitLeavesTheAboutBoxWithTheCursorOnTheLastRow) {
  WriteCfg(Record());
  TestKestrel k;
  k.Type("C");
  ASSERT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  const auto& s = k.Screen();
  // Slid from columns 20-60, rows 8-17 to columns 2-42, rows 2-11.
  EXPECT_EQ(s.Cell(2, 2).ch, 0xD5);
  EXPECT_EQ(s.Cell(11, 42).ch, 0xBE);
  EXPECT_NE(s.RowText(4).find("EPROM programmer"), std::string::npos);
  for (int row : {12, 24, 25}) EXPECT_EQ(s.RowText(row), std::string(80, ' ')) << row;  // cleared
  EXPECT_EQ(s.CursorRow(), 25);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST_F(KestrelRun, ChoosingTheChipTypeIsKeptAcrossRuns) {
  WriteCfg(Record());
  TestKestrel k;
  // "5" opens the chip submenu, "8" picks code 58, which is chip index 7, and "C" quits from the
  // top level the menu has returned to. Byte 0 of the record holds the index.
  k.Type("58C");
  ASSERT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  EXPECT_EQ(ReadCfg()[0], Chip8751);
}

TEST_F(KestrelRun, TheMainScreenInColourAndInMonochrome) {
  for (bool colour : {true, false}) {
    WriteCfg(Record());
    TestKestrel k(colour ? TestSetup() : TestSetup().Monochrome());
    textui::Screen first;
    bool seen = false;
    k.OnKey([&](const textui::Screen& s) {
      // Only the first wait is kept, when the start-up picture is complete and no key has changed
      // it.
      if (!seen) first = s;
      seen = true;
    });
    k.Type("C");
    ASSERT_EQ(RunKestrel(k.ctx, Cfg()), 0);
    ASSERT_TRUE(seen);
    // The desktop, or a cleared screen.
    EXPECT_EQ(first.Cell(20, 5), colour ? (textui::Cell{0xB1, 0x13}) : (textui::Cell{' ', 0x07}));
    // The version box at rest in the top right corner.
    EXPECT_EQ(first.Cell(2, 58), (textui::Cell{0xD5, static_cast<std::uint8_t>(colour ? 0x1F : 0x0F)}));
    // Text offsets count from 0 and cells from 1, so offset 62 is column 63. The box begins at
    // column 58, and 12 characters centred in its 23 columns start 5 further on.
    EXPECT_EQ(first.RowText(3).substr(62, 12), "Version 2.08");
    EXPECT_EQ(first.Cell(3, 63).attr, colour ? 0x1E : 0x0F);
    // The start window with its lines in the label colour.
    EXPECT_EQ(first.Cell(15, 37), (textui::Cell{0xD5, 0x7F}));
    EXPECT_EQ(first.RowText(17).substr(41, 32), "Press digit with function number");
    EXPECT_EQ(first.Cell(17, 42).attr, colour ? 0x71 : 0x70);
    // Window column 20 counted from column 37 gives 57, and row 3 from row 15 gives 18.
    EXPECT_EQ(first.Cell(18, 57), (textui::Cell{'o', 0x70}));
    EXPECT_NE(first.RowText(15).find(" Select function from main menu "), std::string::npos);
    // The menu's frame in the colour set of the display.
    EXPECT_EQ(first.Cell(2, 1), (textui::Cell{0xC9, static_cast<std::uint8_t>(colour ? 0x30 : 0x07)}));
    EXPECT_EQ(first.RowText(1).substr(0, 35), " Read contents of EPROM into memory");
  }
}

// One way for the program to end before the main loop. Without a file the card is never probed, so
// noCard has no effect there.
struct Ending {
  const char* name;
  bool withFile;
  bool noCard;
  const char* boxText;  // in the box the program ends with
};

// Takes only the parameter interface, because KestrelRun already brings in the test base class.
class KestrelEnding : public KestrelRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(KestrelEnding, EndsWithStatusZeroAndLeavesTheFileAlone) {
  const Ending& e = GetParam();
  if (e.withFile) WriteCfg(Record());
  TestKestrel k(e.noCard ? TestSetup().NoCard() : TestSetup());
  std::string seen;
  k.OnKey([&](const textui::Screen& s) {
    // Collects the full screen at every wait, as the box is closed again by the key that follows.
    for (int row = 1; row <= textui::kRows; ++row) seen += s.RowText(row) + "\n";
  });
  k.Type("x");
  EXPECT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  EXPECT_NE(seen.find(e.boxText), std::string::npos) << seen;
  // The typed "x" was used up, so the box really waited for a key.
  EXPECT_EQ(k.Keys().Pending(), 0u);
  EXPECT_EQ(fs::exists(Cfg()), e.withFile);
  if (e.withFile) {
    EXPECT_EQ(ReadCfg(), Record());
  }
  EXPECT_EQ(k.Screen().Cell(12, 40), (textui::Cell{' ', 0x07}));  // cleared
  EXPECT_EQ(k.bus.AccessCount() == 0, !e.withFile);  // the card is left alone without settings
  EXPECT_FALSE(k.card.Lines().VccOn());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KestrelEnding,
    ::testing::Values(Ending{"NoSettingsFile", false, false, "File KESTREL.CFG is not found"},
                      Ending{"NoCard", true, true, "Program terminated. Run CARDCHK."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KestrelRun, AWindowErrorEndsAtOnceWithoutSaving) {
  WriteCfg(Record());
  TestKestrel k;
  k.Type("5");
  int reads = 0;
  // The kit failing inside a command, as a command sees it.
  k.OnKey([&](const textui::Screen&) {
    // The first wait takes "5" and the second is inside the chip submenu. Column 90 lies beyond
    // the 80 column screen, so the window cannot open.
    if (++reads == 2) OpenWindow(k.ctx, FramedWindow({70, 1, 90, 3}, 0x70, 0x70, 0x70));
  });
  EXPECT_EQ(RunKestrel(k.ctx, Cfg()), 0);
  EXPECT_EQ(k.ctx.end.message, "*** Window error ***");
  EXPECT_EQ(ReadCfg(), Record());
  EXPECT_TRUE(CardIdle(k));
}

TEST_F(KestrelRun, ASignalIdlesTheCardAndSavesNothing) {
  WriteCfg(Record());
  TestKestrel k;
  k.Type("1");
  k.OnKey([&](const textui::Screen&) {
    // Asks for the end once the typed "1" is used up, while the program waits for another key.
    if (k.Keys().Pending() == 0) k.console.RequestTermination();
  });
  EXPECT_NE(RunKestrel(k.ctx, Cfg()), 0);
  EXPECT_EQ(ReadCfg(), Record());
  EXPECT_TRUE(CardIdle(k));
}

}  // namespace
}  // namespace q19::kestrel
