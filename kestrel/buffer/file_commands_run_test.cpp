// SPDX-License-Identifier: GPL-3.0-or-later
// The file commands through kestrel's main menu, from start-up to the end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "datafile/test_support.h"
#include "kestrel/app/kestrel_app.h"
#include "kestrel/kit/engine.h"
#include "kestrel/kit/kestrel_test_support.h"
#include "kestrel/kit/settings.h"

// The data file tests' scratch folders and patterns serve the file command tests too.
namespace q19::kestrel::testing {
using namespace q19::datafile::testing;
}  // namespace q19::kestrel::testing

namespace q19::kestrel {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::TestKestrel;
using testing::WriteFile;

// The record is zero-filled except for the chip in its first byte and the file format in its last,
// so byte 1, the length of the kept file name, starts at 0.
std::string Settings(std::uint8_t chip, std::uint8_t format) {
  std::string record(SettingsSize, '\0');
  record[0] = static_cast<char>(chip);
  record[SettingsSize - 1] = static_cast<char>(format);
  return record;
}

void Enter(TestKestrel& k) { k.Press(textui::keys::kEnter); }

void Answer(TestKestrel& k, const std::vector<std::string>& answers) {
  for (const std::string& text : answers) {
    k.Type(text);
    Enter(k);
  }
}

// A toolchain's HEX file loaded, saved as binary and as HEX, and the name kept at exit.
TEST(FileCommandsRun, LoadHexThenSaveBinaryAndHex) {
  ScratchDir dir;
  WriteFile(dir / "KESTREL.CFG", Settings(Chip2716, 1));
  WriteFile(dir / "app.hex", ":020000040000FA\n:0400100001020304E2\n:00000001FF\n");
  TestKestrel k;
  k.Type("61");
  Answer(k, {dir / "app.hex", "0", "0", ""});
  k.Type("91");  // Binary
  k.Type("7");
  Answer(k, {dir / "app.bin", "0", "14"});
  k.Type("92");  // Intel HEX
  k.Type("7");
  Answer(k, {dir / "copy.hex", "10", "4"});
  k.Type("C");
  EXPECT_EQ(RunKestrel(k.ctx, dir / "KESTREL.CFG"), 0);
  EXPECT_EQ(k.Keys().ReadsPastEnd(), 0);
  EXPECT_EQ(ReadFile(dir / "app.bin"), std::string(16, '\xFF') + "\x01\x02\x03\x04");
  EXPECT_EQ(ReadFile(dir / "copy.hex"), ":0400100001020304E2\r\n:00000001FF\r\n");
  const std::string saved = ReadFile(dir / "KESTREL.CFG");
  const std::string name = dir / "copy.hex";
  ASSERT_EQ(saved.size(), SettingsSize);
  EXPECT_EQ(static_cast<std::size_t>(static_cast<std::uint8_t>(saved[1])), name.size());
  EXPECT_EQ(saved.substr(2, name.size()), name);
}

TEST(FileCommandsRun, TheFatalDiskErrorEndsWithoutWritingTheSettings) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  const std::string settings = Settings(Chip2764, 1);
  WriteFile(dir / "KESTREL.CFG", settings);
  TestKestrel k;
  k.Type("7");
  Answer(k, {"/dev/full", "0", ""});
  k.Type(" ");  // the error box's key
  EXPECT_EQ(RunKestrel(k.ctx, dir / "KESTREL.CFG"), 0);
  EXPECT_TRUE(k.ctx.end.requested);
  EXPECT_EQ(ReadFile(dir / "KESTREL.CFG"), settings);
  EXPECT_FALSE(k.card.Lines().VccOn());
  EXPECT_EQ(k.Keys().ReadsPastEnd(), 0);
}

}  // namespace
}  // namespace q19::kestrel
