// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kestrel/app/dispatch.h"
#include "kestrel/buffer/file_command_fixture.h"

namespace q19::kestrel {
namespace {

using testing::BufferBytes;
using testing::FileCommandRig;
using testing::PatternBytes;
using testing::TestSetup;
using testing::WriteFile;

// Runs the load command on real files in a scratch folder with scripted keys, then checks the
// buffer, the screens seen and the kept name. Answers and key presses must be queued before the
// command runs, in the order its prompts read them: name, file start, buffer start, length. An
// empty answer takes the preset. Untouched buffer bytes read FF, which is how the tests tell that
// nothing was stored at an address.
TEST(LoadDataFile, BinaryDefaultsToTheFileUpToTheChipSize) {
  struct Case {
    std::uint8_t chip;
    std::size_t fileSize;
    const char* preset;
  };
  // The preset is the smaller of file and chip: 900 bytes for an 800-byte chip offer 00800, while
  // 10 bytes for a larger chip offer 00010.
  for (const Case& c : {Case{Chip2716, 0x800, "00800"}, Case{Chip2764, 0x10, "00010"}, Case{Chip2716, 0x900, "00800"},
                        Case{Chip271001, 0x30000, "20000"}}) {
    FileCommandRig rig(TestSetup().ChipType(c.chip));
    const std::string bytes = PatternBytes(c.fileSize);
    WriteFile(rig.dir / "image.bin", bytes);
    rig.Answer({rig.dir / "image.bin", "0", "0", ""});
    rig.Load();
    EXPECT_TRUE(rig.Saw(14, std::string("Data length, bytes (hex):   ") + c.preset)) << c.preset;
    const auto taken = static_cast<std::int32_t>(std::min<std::size_t>(c.fileSize, ChipTypeAt(c.chip).size));
    EXPECT_EQ(BufferBytes(rig.Buffer(), 0, taken), bytes.substr(0, static_cast<std::size_t>(taken)));
    // In the last case taken is 20000, one past the last buffer address, and FF is expected there
    // too.
    EXPECT_EQ(rig.Buffer().GetBufferByte(taken), 0xFF);
    EXPECT_EQ(rig.OpenWindows(), 0u);
    EXPECT_EQ(rig.DataFileNameText(), rig.dir / "image.bin");
  }
}

TEST(LoadDataFile, OddAndEvenBytesFromTheMenuCodes) {
  struct Case {
    std::uint8_t code;
    const char* fileStart;
    std::string expected;
  };
  // Code 62 from 0 keeps file offsets 1, 3, 5, 7 and 9; code 63 from 1 passes over offset 1 and
  // keeps 2, 4, 6 and 8; code 61 takes every byte from 3 on.
  for (const Case& c : {Case{62, "0", "13579"}, Case{63, "1", "2468"}, Case{61, "3", "3456789"}}) {
    FileCommandRig rig;
    WriteFile(rig.dir / "pair.bin", "0123456789");
    // The length counts bytes stored, not the stretch of file they come from: 5 for offsets 1 to
    // 9. The sizes stay below ten, so decimal text reads the same as hex.
    rig.Answer({rig.dir / "pair.bin", c.fileStart, "0", std::to_string(c.expected.size())});
    FindCommand(c.code)->run(rig.k.ctx);
    EXPECT_EQ(BufferBytes(rig.Buffer(), 0, static_cast<std::int32_t>(c.expected.size()) + 1), c.expected + "\xFF")
        << int{c.code};
  }
}

TEST(LoadDataFile, HexRecordsByFileStartAndBufferStart) {
  // Sixteen bytes 0x40.. at offset 0x0100, then the end record.
  const std::string file = ":10010000404142434445464748494A4B4C4D4E4F77\r\n:00000001FF\r\n";
  struct Case {
    const char* fileStart;
    const char* bufferStart;
    std::int32_t address;
    int value;
  };
  // A byte lands at its record address less the file start plus the buffer start: with 104 and 0,
  // the 44 at 104 goes to 0. Starting at 1FFFF leaves room for one byte, and the load still counts
  // as complete.
  for (const Case& c : {Case{"0", "0", 0x100, 0x40}, Case{"0", "0", 0x10F, 0x4F}, Case{"104", "0", 0, 0x44},
                        Case{"104", "0", 0x100, 0xFF}, Case{"100", "1FFFF", 0x1FFFF, 0x40}}) {
    FileCommandRig rig({}, true);
    WriteFile(rig.dir / "a.hex", file);
    rig.Answer({rig.dir / "a.hex", c.fileStart, c.bufferStart, ""});
    EXPECT_EQ(rig.Load(), LoadEnd::Loaded) << c.fileStart;
    // The preset is the whole buffer even when the start is 1FFFF; the cut comes after the answer.
    EXPECT_TRUE(rig.Saw(14, "Data length, bytes (hex):   20000"));
    EXPECT_EQ(rig.Buffer().GetBufferByte(c.address), c.value) << c.fileStart << " " << c.bufferStart;
    EXPECT_FALSE(rig.Saw(24, "error")) << c.fileStart;
  }
}

TEST(LoadDataFile, AHexFaultIsShownAndTheBytesBeforeItStay) {
  struct Case {
    std::string text, message;
  };
  // Each text opens with a good record storing 11 22 at 0. The first then has a wrong checksum:
  // 02+00+02+00+AA+BB is 169 hex, so 97 would be needed, not 00. The others have a space before
  // the colon and a G in place of a hex digit.
  const Case cases[] = {
      {":020000001122CB\r\n:02000200AABB00\r\n:0100100033BC\r\n", "Checksum error"},
      {":020000001122CB\r\n :0100100033BC\r\n", "Invalid file format"},
      {":020000001122CB\r\n:01001000G3BC\r\n", "Data error"},
  };
  for (const Case& c : cases) {
    FileCommandRig rig({}, true);
    WriteFile(rig.dir / "bad.hex", c.text);
    rig.Answer({rig.dir / "bad.hex", "0", "0", ""});
    rig.k.Press(textui::keys::Character(' '));  // closes the error box
    EXPECT_EQ(rig.Load(), LoadEnd::Failed) << c.message;
    EXPECT_TRUE(rig.SawError(c.message)) << c.message;
    EXPECT_EQ(rig.Buffer().GetBufferByte(1), 0x22) << c.message;
    // In the first text the record for address 10 is itself good, so FF here shows that reading
    // stopped at the fault.
    EXPECT_EQ(rig.Buffer().GetBufferByte(0x10), 0xFF) << c.message;
    EXPECT_EQ(rig.OpenWindows(), 0u);
    // No key left over means the space was used, so an error box did wait for it.
    EXPECT_EQ(rig.k.Keys().Pending(), 0u);
  }
}

TEST(LoadDataFile, WrongAnswersEndTheCommandWithTheirMessage) {
  struct Case {
    bool hex;
    std::initializer_list<std::string_view> answers;  // after the name
    const char* message;
  };
  // Each list ends with the refused answer, because the command asks nothing after it and a
  // further answer would stay pending.
  const Case cases[] = {
      {false, {"G"}, "Error in address"},
      {false, {"10"}, "Address is out of range"},  // the file holds 0x10 bytes
      {false, {"0", "20000"}, "Address is out of range"},
      {false, {"0", "-1"}, "Error in address"},
      {false, {"0", "0", "1 2"}, "Error in data length"},
      {true, {"", "20000"}, "Address is out of range"},
  };
  for (const Case& c : cases) {
    FileCommandRig rig({}, c.hex);
    WriteFile(rig.dir / "f.bin", PatternBytes(0x10));
    rig.Answer({rig.dir / "f.bin"});
    rig.Answer(c.answers);
    rig.k.Press(textui::keys::Character(' '));
    EXPECT_EQ(rig.Load(), LoadEnd::Failed) << c.message;
    EXPECT_TRUE(rig.SawError(c.message)) << c.message;
    // The prompts all come before the first store, so a refused answer leaves the buffer
    // untouched.
    EXPECT_EQ(BufferBytes(rig.Buffer(), 0, 0x20), std::string(0x20, '\xFF')) << c.message;
    EXPECT_EQ(rig.OpenWindows(), 0u);
    EXPECT_EQ(rig.k.Keys().Pending(), 0u) << c.message;
  }
  // A HEX file has no bound on its start address.
  FileCommandRig rig({}, true);
  // FFFFF lies beyond both this short file and the buffer, yet only a binary load compares the
  // start with the file size.
  WriteFile(rig.dir / "f.hex", ":00000001FF\r\n");
  rig.Answer({rig.dir / "f.hex", "FFFFF", "0", ""});
  rig.Load();
  EXPECT_FALSE(rig.Saw(24, "out of range"));
}

TEST(LoadDataFile, EscapeInAnyPromptEndsSilently) {
  // prompts is the number answered before Escape, so 0 to 3 reaches each of the four prompts.
  for (int prompts = 0; prompts < 4; ++prompts) {
    FileCommandRig rig;
    WriteFile(rig.dir / "f.bin", PatternBytes(0x10));
    const std::string before = rig.k.Screen().DumpText();
    const std::string answers[] = {rig.dir / "f.bin", "0", "0"};
    for (int i = 0; i < prompts; ++i) rig.Answer({answers[i]});
    rig.k.Press(textui::keys::kEsc);
    EXPECT_EQ(rig.Load(), LoadEnd::Cancelled) << prompts;
    EXPECT_FALSE(rig.Saw(23, "Error")) << prompts;
    EXPECT_EQ(rig.Buffer().GetBufferByte(0), 0xFF);
    EXPECT_EQ(rig.OpenWindows(), 0u);
    if (prompts > 0) {
      EXPECT_EQ(rig.DataFileNameText(), rig.dir / "f.bin") << "kept after Escape";
    } else {
      // Only Escape at the name prompt restores the screen exactly; once a name is accepted, the
      // status line is redrawn with it.
      EXPECT_EQ(rig.k.Screen().DumpText(), before);
    }
  }
}

TEST(LoadDataFile, ANameNotFoundEmptiesTheNameForTheNextPrompt) {
  FileCommandRig rig;
  rig.k.ctx.settings.SetDataFileName("old.bin");
  rig.Answer({rig.dir / "missing.bin"});
  rig.k.Press(textui::keys::Character(' '));
  // The first Load uses the name and the space; this Escape stays queued for the second Load
  // below.
  rig.k.Press(textui::keys::kEsc);  // the next command's name prompt
  rig.Load();
  EXPECT_TRUE(rig.SawError("File not found"));
  EXPECT_EQ(rig.DataFileNameText(), "");
  EXPECT_EQ(rig.OpenWindows(), 0u);
  // Drops the first command's screens, so the check below can match only the second prompt.
  rig.screens.clear();
  rig.Load();
  EXPECT_TRUE(rig.Saw(11, "Name: " + std::string(38, ' ') + " "));
  EXPECT_EQ(rig.k.Screen().Cell(25, 38).ch, '?');  // the status line shows no name
}

TEST(LoadDataFile, TheNameIsFoundAlongThePathAndKeptInFull) {
  FileCommandRig rig(TestSetup().ChipType(Chip2716));
  const std::string folder = rig.dir / "firmware/build/output";
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/rom.bin", "ABC");
  const char* old = std::getenv("PATH");
  // Copied before setenv, which may invalidate the pointer from getenv. An unset PATH is put back
  // as an empty one, which the search treats alike.
  const std::string saved = old ? old : "";
  ::setenv("PATH", ("/nonexistent:" + folder).c_str(), 1);
  rig.Answer({"rom.bin", "0", "0", ""});
  rig.Load();
  ::setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(BufferBytes(rig.Buffer(), 0, 4), "ABC\xFF");
  EXPECT_EQ(rig.DataFileNameText(), folder + "/rom.bin");
  EXPECT_GT(rig.DataFileNameText().size(), 38u);
  // The next prompt offers the whole name, scrolled to its end.
  rig.screens.clear();
  // PATH is restored by now, so this load works only because the preset is the absolute name,
  // which needs no search.
  rig.Answer({"", "0", "0", ""});
  rig.Load();
  EXPECT_TRUE(rig.Saw(11, "output/rom.bin"));
  EXPECT_EQ(rig.DataFileNameText(), folder + "/rom.bin");
}

TEST(LoadDataFile, AVeryLongFullNameKeepsItsFirst255InTheSettings) {
  FileCommandRig rig(TestSetup().ChipType(Chip2716));
  std::string folder = rig.dir.Path().string();
  while (folder.size() < 300) folder += "/long-folder-name-" + std::to_string(folder.size());
  std::filesystem::create_directories(folder);
  WriteFile(folder + "/rom.bin", "XY");
  // A relative name from inside the folder: the full name runs past 255 characters.
  const auto previous = std::filesystem::current_path();
  // The name field takes at most 255 characters, so a path this long can be reached only by a
  // short relative name. The working folder belongs to the whole process and is put back before
  // the checks.
  std::filesystem::current_path(folder);
  rig.Answer({"rom.bin", "0", "0", ""});
  rig.Load();
  std::filesystem::current_path(previous);
  // The file is opened by its uncut name, so the load succeeds although the settings hold only the
  // first 255 characters.
  EXPECT_EQ(BufferBytes(rig.Buffer(), 0, 3), "XY\xFF");
  EXPECT_EQ(rig.DataFileNameText(), (folder + "/rom.bin").substr(0, 255));
}

TEST(LoadDataFile, MonochromeFieldsAndTheWindow) {
  FileCommandRig rig(TestSetup().Monochrome());
  WriteFile(rig.dir / "f.bin", "Z");
  std::optional<textui::Cell> field, frame;
  // The cells are copied during the run, because the window is closed again when Load returns.
  // Column 28 is the prompt column 22 plus the six characters of "Name: ", the first cell of the
  // field; row 10, column 20 is the frame's corner.
  rig.k.OnKey([&](const textui::Screen& s) {
    field = s.Cell(11, 28);
    frame = s.Cell(10, 20);
  });
  rig.Answer({rig.dir / "f.bin"});
  rig.k.Press(textui::keys::kEsc);
  rig.Load();
  ASSERT_TRUE(field && frame);
  // The same value as FileWindowBody, so in monochrome the field has the attribute of the window
  // around it.
  EXPECT_EQ(field->attr, 0x70);
  EXPECT_EQ(frame->attr, 0x7F);
}

}  // namespace
}  // namespace q19::kestrel
