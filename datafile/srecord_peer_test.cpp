// SPDX-License-Identifier: GPL-3.0-or-later
// srec_cat (the srecord package) is the independent peer: what kestrel writes it reads into
// the same bytes, and what it writes kestrel loads into the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafile/intel_hex_reader.h"
#include "datafile/intel_hex_writer.h"
#include "datafile/test_support.h"

namespace q19::datafile {
namespace {

using testing::BufferBytes;
using testing::ReadFile;
using testing::ScratchDir;

// Without the peer the tests fail, naming the package: they are never left out.
bool HaveSrecCat() { return std::system("srec_cat -version > /dev/null 2>&1") == 0; }
constexpr const char* NoSrecCat = "srec_cat is not installed (Debian package srecord)";

// Runs srec_cat with `arguments`; its messages go to a file the failure shows.
void SrecCat(const ScratchDir& dir, const std::string& arguments) {
  const std::string log = dir / "srec_cat.log";
  const std::string command = "srec_cat " + arguments + " 2> '" + log + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << ReadFile(log);
}

std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

TEST(SrecordPeer, ReadsKestrelsHexIntoTheSameBytes) {
  ASSERT_TRUE(HaveSrecCat()) << NoSrecCat;
  ScratchDir dir;
  const auto buffer = testing::PatternBuffer(5);
  struct Case {
    std::int32_t start, length;
  };
  for (const Case& c : {Case{0, BufferSize}, Case{0x10000, 0x11}, Case{0xFFF0, 0x21}, Case{0x123, 0x2000}}) {
    int error = 0;
    DataFile file = DataFile::Create(dir / "kestrel.hex", error);
    FileTextSink sink(file);
    HexWriter writer(sink);
    ASSERT_TRUE(writer.WriteRecords(*buffer, c.start, c.length) && sink.Flush() && file.Close());
    SrecCat(dir, "'" + (dir / "kestrel.hex") + "' -intel -offset -" + Hex(c.start) + " -o '" + (dir / "peer.bin") +
                     "' -binary");
    EXPECT_EQ(ReadFile(dir / "peer.bin"), BufferBytes(*buffer, c.start, c.length)) << Hex(c.start);
  }
}

TEST(SrecordPeer, ItsHexLoadsIntoKestrelsBuffer) {
  ASSERT_TRUE(HaveSrecCat()) << NoSrecCat;
  ScratchDir dir;
  struct Case {
    std::int32_t start, length;
    std::string options;  // addressing and line end
  };
  const Case cases[] = {
      {0, BufferSize, "-address-length=3"},         // type 02, LF
      {0, BufferSize, "-address-length=3 -crlf"},   // type 02, CR LF
      {0, BufferSize, ""},                          // type 04, LF
      {0xFFF0, 0x10010, "-crlf"},                   // type 04, CR LF, from inside the first 64 KiB
      {0x10000, 0x8000, "-address-length=3"},
      {0x1FF00, 0x100, "-address-length=4 -line-length=80"},
  };
  for (const Case& c : cases) {
    const std::string bytes = testing::PatternBytes(static_cast<std::size_t>(c.length), 9);
    testing::WriteFile(dir / "peer.bin", bytes);
    SrecCat(dir, "'" + (dir / "peer.bin") + "' -binary -offset " + Hex(c.start) + " -o '" + (dir / "peer.hex") +
                     "' -intel " + c.options);
    int error = 0;
    DataFile file = DataFile::OpenForReading(dir / "peer.hex", error);
    ASSERT_TRUE(file.IsOpen()) << error;
    TextLineReader text(file, LongestHexRecord);
    auto buffer = DataBuffer::AllocateBuffer();
    ASSERT_EQ(LoadHexRecords(text, {0, 0, BufferSize}, *buffer), HexLoadOutcome::Loaded) << c.options;
    EXPECT_EQ(BufferBytes(*buffer, c.start, c.length), bytes) << Hex(c.start) << " " << c.options;
    EXPECT_EQ(BufferBytes(*buffer, 0, c.start), std::string(static_cast<std::size_t>(c.start), '\xFF'));
    EXPECT_EQ(buffer->GetBufferByte(c.start + c.length), 0xFF);
  }
}

}  // namespace
}  // namespace q19::datafile
