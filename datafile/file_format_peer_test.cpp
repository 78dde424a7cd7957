// SPDX-License-Identifier: GPL-3.0-or-later
// The independent peers: srec_cat (Debian srecord), objcopy (binutils) and Python's intelhex
// (python3-intelhex). What they write loads here into the same bytes, and what is written
// here they read into the same bytes. A missing peer fails the test, naming its package.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "datafile/data_image_test_support.h"
#include "datafile/file_format.h"
#include "datafile/image_hex_writer.h"
#include "datafile/srecord_writer.h"

namespace q19::datafile {
namespace {

using testing::Contents;
using testing::ImageOf;
using testing::Pattern;
using testing::ReadFile;
using testing::ScratchDir;

using testing::Bytes;
using testing::Runs;

// Runs external tools through the shell and compares bytes in both directions. In one test a tool
// turns in.bin into out.txt, whose format is detected before it is loaded, and the image must be a
// single run at the chosen base. In the other, an image with a gap is written to ours.txt, the
// tools turn that into out.bin, and the result is compared with the flattened image. The steps
// meet through fixed file names in a scratch directory, so commands run inside it and files are
// replaced from case to case.
struct Peer {
  const char* name;
  const char* probe;    // a command that succeeds when the peer is there
  const char* package;  // the Debian package that has it
};
// Debian's own python3, where python3-intelhex installs its module.
const Peer kSrecCat{"srec_cat", "srec_cat -version", "srecord"};
const Peer kObjcopy{"objcopy", "objcopy --version", "binutils"};
const Peer kIntelhex{"intelhex", "/usr/bin/python3 -c 'import intelhex'", "python3-intelhex"};

// Goes by the exit status alone: a command the shell cannot find gives a nonzero status, so a
// missing program and a failing import look the same here.
bool Have(const Peer& peer) { return std::system((std::string(peer.probe) + " > /dev/null 2>&1").c_str()) == 0; }

std::string MissingPeer(const Peer& peer) {
  return std::string(peer.name) + " is missing: install the Debian package " + peer.package;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  // Needs at most eleven characters: the prefix, eight digits and the terminating zero.
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Runs `command` (a shell line) in `dir`; its messages go to a file the failure shows.
void RunPeer(const ScratchDir& dir, const std::string& command) {
  const std::string log = dir / "peer.log";
  // The cd lets commands use bare file names and puts peer.log where the failure message reads it.
  // With && the peer does not run elsewhere if cd fails, and the redirection applies to the peer
  // alone.
  const std::string line = "cd '" + (dir / "") + "' && " + command + " 2> peer.log";
  // A fatal assertion leaves this function but not its caller, so the tests wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  ASSERT_EQ(std::system(line.c_str()), 0) << command << "\n" << ReadFile(log);
}

void Write(const std::string& name, const Bytes& bytes) {
  // Passed as pointer and length, so a zero byte would not cut the file short.
  testing::WriteFile(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

struct PeerWrites {
  const Peer* peer;
  std::uint32_t base;     // where the bytes of in.bin go
  std::string command;    // writes out.txt from in.bin
  std::string mark;       // what the file must hold to be the case it claims: record type and size
};

TEST(FileFormatPeers, WhatThePeersWriteLoadsIntoTheSameBytes) {
  ASSERT_TRUE(Have(kSrecCat)) << MissingPeer(kSrecCat);
  ASSERT_TRUE(Have(kObjcopy)) << MissingPeer(kObjcopy);
  ASSERT_TRUE(Have(kIntelhex)) << MissingPeer(kIntelhex);
  const auto srecCat = [](std::uint32_t base, const std::string& options) {
    return "srec_cat in.bin -binary -offset " + Hex(base) + " -o out.txt " + options;
  };
  const auto objcopy = [](std::uint32_t base, const std::string& options) {
    return "objcopy -I binary --change-addresses=" + Hex(base) + " " + options + " in.bin out.txt";
  };
  // The program stands in double quotes for the shell, so the Python strings inside it use single
  // quotes.
  const auto intelhex = [](std::uint32_t base, int count) {
    return "/usr/bin/python3 -c \"import intelhex; h = intelhex.IntelHex(); h.frombytes(open('in.bin', 'rb').read(), " +
           Hex(base) + "); h.write_hex_file('out.txt', byte_count=" + std::to_string(count) + ")\"";
  };
  // The marks follow from the count byte. For S-records it covers address, data and checksum: 2 +
  // 16 + 1 is 0x13, 3 + 32 + 1 is 0x24, 4 + 250 + 1 is 0xFF. For Intel HEX it covers the data
  // alone, so 32 bytes give 20. Marks such as 1000 in an 02 record or 0801 in an 04 record show
  // that the data crossed a 64 KiB boundary.
  const PeerWrites cases[] = {
      {&kSrecCat, 0x0100, srecCat(0x0100, "-motorola -address-length=2 -obs=16"), "\nS113"},
      {&kSrecCat, 0xFF00, srecCat(0xFF00, "-motorola -address-length=3 -obs=32"), "\nS224"},
      {&kSrecCat, 0x08000000, srecCat(0x08000000, "-motorola -address-length=4 -obs=250"), "\nS3FF"},
      {&kSrecCat, 0xF000, srecCat(0xF000, "-intel -address-length=3 -obs=16"), ":020000021000EC"},
      {&kSrecCat, 0x0800FF00, srecCat(0x0800FF00, "-intel -obs=32 -crlf"), ":020000040801F1\r\n:20"},
      {&kSrecCat, 0x10, srecCat(0x10, "-intel -obs=255"), "\n:FF0010"},
      {&kObjcopy, 0x0100, objcopy(0x0100, "-O srec --srec-len=16"), "\nS113"},
      {&kObjcopy, 0xFF00, objcopy(0xFF00, "-O srec --srec-len=32"), "\nS224"},
      {&kObjcopy, 0x08000000, objcopy(0x08000000, "-O srec --srec-len=250"), "\nS3FF"},
      {&kObjcopy, 0x0100, objcopy(0x0100, "-O srec --srec-forceS3"), "\nS3"},
      {&kObjcopy, 0xF8000, objcopy(0xF8000, "-O ihex"), ":02000002F0000C"},
      {&kObjcopy, 0x08000000, objcopy(0x08000000, "-O ihex"), ":020000040800F2"},
      {&kIntelhex, 0x0800FFF0, intelhex(0x0800FFF0, 16), ":020000040801F1\n:10"},
      {&kIntelhex, 0x0100, intelhex(0x0100, 32), ":20010000"},
      {&kIntelhex, 0x08000000, intelhex(0x08000000, 255), ":FF000000"},
  };
  ScratchDir dir;
  const Bytes bytes = Pattern(0x2345, 3);
  Write(dir / "in.bin", bytes);
  for (const PeerWrites& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_NO_FATAL_FAILURE(RunPeer(dir, c.command));
    const std::string text = ReadFile(dir / "out.txt");
    // Without this check a tool that chose another record type would go unnoticed, since the same
    // bytes could still load.
    EXPECT_NE(text.find(c.mark), std::string::npos) << c.mark;
    const ImageFormat format = DetectImageFormat(text);
    // Binary is the answer for content that is no record, and loading as Binary would take the
    // text itself as data at address zero.
    EXPECT_NE(format, ImageFormat::Binary);
    DataImage image;
    const LoadResult result = LoadImage(text, format, image);
    EXPECT_TRUE(result.Ok()) << "error " << static_cast<int>(result.error) << " at line " << result.line;
    EXPECT_EQ(Contents(image), (Runs{{c.base, bytes}}));
  }
}

struct WeWrite {
  ImageFormat format;
  std::uint32_t base;       // the first address
  std::size_t recordSize;
  bool option;              // 02 records for Intel HEX, CR LF for S-records
};

std::string Written(const DataImage& image, const WeWrite& c) {
  std::string text;
  StringSink sink(text);
  if (c.format == ImageFormat::Srecord) {
    SrecordWriteOptions options;
    options.recordSize = c.recordSize;
    options.crlf = c.option;
    options.header = "peer test";
    options.start = c.base;
    // A failed EXPECT does not leave the function, so the text written so far is still returned
    // and handed to the peers.
    EXPECT_EQ(WriteSrecords(image, options, sink), WriteOutcome::Written);
  } else {
    HexWriteOptions options;
    options.recordSize = c.recordSize;
    options.segments = c.option;
    // The base doubles as the start address, which the intelhex step later looks for under EIP.
    options.start = StartAddress{StartAddress::Linear, c.base};
    EXPECT_EQ(WriteIntelHex(image, options, sink), WriteOutcome::Written);
  }
  return text;
}

TEST(FileFormatPeers, WhatIsWrittenHereThePeersReadIntoTheSameBytes) {
  ASSERT_TRUE(Have(kSrecCat)) << MissingPeer(kSrecCat);
  ASSERT_TRUE(Have(kObjcopy)) << MissingPeer(kObjcopy);
  ASSERT_TRUE(Have(kIntelhex)) << MissingPeer(kIntelhex);
  // With two address bytes and a checksum, 252 data bytes bring an S-record's count to its limit
  // of 255; with four address bytes 250 do. Bases such as 0xF800 and 0xFFF0 make the first run
  // cross 0x10000. The cases with 02 records stay below 1 MiB: the last one ends at 0xF20FF.
  const WeWrite cases[] = {
      {ImageFormat::Srecord, 0x1000, 16, false},     {ImageFormat::Srecord, 0xFF00, 32, true},
      {ImageFormat::Srecord, 0x08000000, 250, false}, {ImageFormat::Srecord, 0x0100, 252, false},
      {ImageFormat::IntelHex, 0xF800, 16, true},     {ImageFormat::IntelHex, 0xFFF0, 32, false},
      {ImageFormat::IntelHex, 0x08000000, 255, false}, {ImageFormat::IntelHex, 0x000F0000, 255, true},
  };
  ScratchDir dir;
  for (const WeWrite& c : cases) {
    // Two runs with a gap between them, which every peer fills with FF.
    const DataImage image = ImageOf({{c.base, Pattern(0x1800, 1)}, {c.base + 0x2000, Pattern(0x100, 2)}});
    // The first run has 0x1800 bytes, the gap 0x800 and the second run 0x100, which makes 0x2100.
    const std::vector<std::uint8_t> expected = image.Flatten(c.base, 0x2100, 0xFF);
    const std::string expectedText(expected.begin(), expected.end());
    testing::WriteFile(dir / "ours.txt", Written(image, c));
    const std::string kind = c.format == ImageFormat::Srecord ? "srec" : "ihex";
    // One past the last byte, because the fill range of srec_cat leaves out its end.
    const std::string end = Hex(c.base + 0x2100);
    // srec_cat places bytes in a binary file by their address, so the image is first moved down by
    // the base. objcopy starts its binary output at the lowest address and needs no such shift.
    const std::vector<std::pair<const Peer*, std::string>> readers = {
        {&kSrecCat, "srec_cat ours.txt " + std::string(c.format == ImageFormat::Srecord ? "-motorola" : "-intel") +
                        " -fill 0xFF " + Hex(c.base) + " " + end + " -offset -" + Hex(c.base) + " -o out.bin -binary"},
        {&kObjcopy, "objcopy -I " + kind + " -O binary --gap-fill=0xFF ours.txt out.bin"},
    };
    for (const auto& [peer, command] : readers) {
      SCOPED_TRACE(command + " (" + Hex(c.base) + ", " + std::to_string(c.recordSize) + ")");
      // Otherwise the output of the reader before could pass for this one's.
      std::remove((dir / "out.bin").c_str());
      ASSERT_NO_FATAL_FAILURE(RunPeer(dir, command));
      EXPECT_EQ(ReadFile(dir / "out.bin"), expectedText);
    }
    // The intelhex module reads no S-records, so those cases end with the two readers above.
    if (c.format != ImageFormat::IntelHex) continue;
    SCOPED_TRACE("intelhex (" + Hex(c.base) + ", " + std::to_string(c.recordSize) + ")");
    // A failed Python assert gives a nonzero status, which RunPeer reports, so the start address
    // is checked along with the data. tobinstr includes its end address, hence 0x20FF for 0x2100
    // bytes.
    ASSERT_NO_FATAL_FAILURE(RunPeer(dir,
        "/usr/bin/python3 -c \"import intelhex, sys; h = intelhex.IntelHex('ours.txt'); h.padding = 0xFF; "
        "assert h.start_addr == {'EIP': " + Hex(c.base) + "}, h.start_addr; "
        "open('out.bin', 'wb').write(h.tobinstr(start=" + Hex(c.base) + ", end=" + Hex(c.base + 0x20FF) + "))\""));
    EXPECT_EQ(ReadFile(dir / "out.bin"), expectedText);
  }
}

}  // namespace
}  // namespace q19::datafile
