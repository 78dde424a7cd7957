// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/intel_hex_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "datafile/test_support.h"

namespace q19::datafile {
namespace {

using testing::BufferBytes;

// One record with its checksum, upper case, no line end.
std::string Record(int type, int offset, const std::vector<int>& data) {
  char text[16];
  std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), offset, type);
  std::string record = text;
  int sum = static_cast<int>(data.size()) + (offset >> 8) + (offset & 0xFF) + type;
  for (int byte : data) {
    std::snprintf(text, sizeof text, "%02X", byte);
    record += text;
    sum += byte;
  }
  std::snprintf(text, sizeof text, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return record + text;
}

std::vector<int> Counting(int count, int first = 0) {
  std::vector<int> data;
  for (int i = 0; i < count; ++i) data.push_back((first + i) & 0xFF);
  return data;
}

struct Loaded {
  HexLoadOutcome outcome;
  std::unique_ptr<DataBuffer> buffer;
};

Loaded Load(std::string_view text, HexLoadRange range = {0, 0, BufferSize}) {
  Loaded loaded{HexLoadOutcome::Loaded, DataBuffer::AllocateBuffer()};
  MemoryReader source(text);
  TextLineReader reader(source, LongestHexRecord);
  loaded.outcome = LoadHexRecords(reader, range, *loaded.buffer);
  return loaded;
}

const std::string kEnd = ":00000001FF\r\n";

TEST(LoadHexRecords, AnEndlessFirstLineIsJudgedByItsStart) {
  // A sparse file of 40 GB of NUL bytes: "Invalid file format" after one piece is read.
  testing::EndlessReader source;
  TextLineReader reader(source, LongestHexRecord);
  const auto buffer = DataBuffer::AllocateBuffer();
  EXPECT_EQ(LoadHexRecords(reader, {0, 0, BufferSize}, *buffer), HexLoadOutcome::InvalidFormat);
  EXPECT_LE(source.delivered, 0x10000u);
}

TEST(LoadHexRecords, PlacesRecordsByOffsetFileStartAndBufferStart) {
  const std::string record0100 = Record(0, 0x0100, Counting(16, 0x40)) + "\r\n" + kEnd;
  const std::string data = BufferBytes(*Load(record0100).buffer, 0x100, 16);
  EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(std::vector<std::uint8_t>{
                                  0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
                                  0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F}.data()), 16));
  struct Case {
    const char* what;
    HexLoadRange range;
    std::int32_t address;  // buffer address that receives ...
    int value;             // ... this value; the neighbours keep 0xFF
  };
  const Case cases[] = {
      {"at its offset", {0, 0, BufferSize}, 0x100, 0x40},
      {"last byte", {0, 0, BufferSize}, 0x10F, 0x4F},
      {"file start 0x104 takes the fifth byte to 0", {0x104, 0, BufferSize}, 0, 0x44},
      {"moved by the buffer start", {0x100, 0x1000, 0x100}, 0x1000, 0x40},
      {"the length cuts off the rest", {0x100, 0, 3}, 2, 0x42},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(record0100, c.range);
    EXPECT_EQ(loaded.outcome, HexLoadOutcome::Loaded) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(c.address), c.value) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(c.address + 1),
              std::string_view(c.what).starts_with("the length") || std::string_view(c.what) == "last byte"
                  ? 0xFF : c.value + 1) << c.what;
  }
  EXPECT_EQ(Load(record0100, {0x104, 0, BufferSize}).buffer->GetBufferByte(0x100), 0xFF);
  EXPECT_EQ(Load(record0100, {0x100, 0, 3}).buffer->GetBufferByte(3), 0xFF);
}

TEST(LoadHexRecords, SegmentAndLinearRecordsSetTheBase) {
  struct Case {
    const char* what;
    std::string base;
    std::int32_t address;
  };
  const Case cases[] = {
      {"type 02 segment 0x1000", Record(2, 0, {0x10, 0x00}), 0x10000},
      {"type 02 segment 0x1234", Record(2, 0, {0x12, 0x34}), 0x12340},
      {"type 04 upper 0x0001", Record(4, 0, {0x00, 0x01}), 0x10000},
      {"type 02 with a wrong checksum is not tested", ":020000021000FF", 0x10000},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.base + "\r\n" + Record(0, 0x0000, {0xA5, 0x5A}) + "\r\n" + kEnd);
    EXPECT_EQ(loaded.outcome, HexLoadOutcome::Loaded) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(c.address), 0xA5) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(c.address + 1), 0x5A) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(0), 0xFF) << c.what;
  }
  // A record runs on over 64 KiB instead of wrapping to its segment's start.
  const Loaded across = Load(Record(0, 0xFFFF, {1, 2}) + "\n" + kEnd);
  EXPECT_EQ(across.buffer->GetBufferByte(0xFFFF), 1);
  EXPECT_EQ(across.buffer->GetBufferByte(0x10000), 2);
  // Data beyond the buffer is not taken, whatever the base.
  const Loaded high = Load(Record(4, 0, {0xFF, 0xFF}) + "\n" + Record(0, 0xFFF0, {7}) + "\n" + kEnd);
  EXPECT_EQ(high.outcome, HexLoadOutcome::Loaded);
  EXPECT_EQ(BufferBytes(*high.buffer, 0, BufferSize), std::string(BufferSize, '\xFF'));
}

TEST(LoadHexRecords, StopsAtTheFirstFaultKeepingWhatWasStored) {
  const std::string first = Record(0, 0x0000, {0x11, 0x22}) + "\r\n";
  const std::string after = Record(0, 0x0010, {0x33}) + "\r\n" + kEnd;
  struct Case {
    const char* what;
    std::string line;
    HexLoadOutcome outcome;
    int storedAt2;  // the byte at address 2 that the faulty line may have stored
  };
  const Case cases[] = {
      {"wrong checksum: its bytes stay", ":03000200AABBCC00", HexLoadOutcome::ChecksumError, 0xAA},
      {"leading blank", " " + Record(0, 2, {0xAA}), HexLoadOutcome::InvalidFormat, 0xFF},
      {"empty line", "", HexLoadOutcome::InvalidFormat, 0xFF},
      {"a letter that is no digit", ":01000200AG54", HexLoadOutcome::DataError, 0xFF},
      {"the line ends inside the data", ":0300020012", HexLoadOutcome::DataError, 0x12},
      {"no checksum", ":0100020012", HexLoadOutcome::DataError, 0x12},
      {"short header", ":0100", HexLoadOutcome::DataError, 0xFF},
      {"a blank inside a byte", ":01000200 A", HexLoadOutcome::DataError, 0xFF},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(first + c.line + "\r\n" + after);
    EXPECT_EQ(loaded.outcome, c.outcome) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(0), 0x11) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(2), c.storedAt2) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(0x10), 0xFF) << c.what << ": the load went on";
  }
}

TEST(LoadHexRecords, AcceptsWhatTheConversionAccepts) {
  struct Case {
    const char* what;
    std::string text;
    HexLoadOutcome outcome;
    std::int32_t address;
    int value;
  };
  const Case cases[] = {
      {"lower-case digits", ":02001000abcd76\n", HexLoadOutcome::Loaded, 0x11, 0xCD},
      {"one last digit is a byte", ":010000001\n", HexLoadOutcome::DataError, 0, 0x01},
      {"a digit and a blank", ":0100000012ED\n:01000100A F4\n", HexLoadOutcome::Loaded, 1, 0xA},
      {"end record stops before junk", kEnd + "junk\n", HexLoadOutcome::Loaded, 0, 0xFF},
      {"no end record: the end of the text", Record(0, 5, {9}), HexLoadOutcome::Loaded, 5, 9},
      {"an empty text loads nothing", "", HexLoadOutcome::Loaded, 0, 0xFF},
      {"other types are skipped", ":02000003ZZZZ\n:020000050000F9\n" + Record(0, 0, {8}) + "\n",
       HexLoadOutcome::Loaded, 0, 8},
      {"a line after the last line end", Record(0, 0, {8}) + "\r\n\r\n", HexLoadOutcome::InvalidFormat, 0, 8},
      {"Ctrl-Z after the records", Record(0, 0, {8}) + "\r\n\x1A", HexLoadOutcome::Loaded, 0, 8},
      {"a 255-byte record", Record(0, 0, Counting(255, 1)) + "\n", HexLoadOutcome::Loaded, 254, 255},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.text);
    EXPECT_EQ(loaded.outcome, c.outcome) << c.what;
    EXPECT_EQ(loaded.buffer->GetBufferByte(c.address), c.value) << c.what;
  }
}

TEST(LoadHexRecords, ANegativeOrZeroLengthStoresNothing) {
  const std::string text = Record(0, 0, {1, 2, 3}) + "\n" + kEnd;
  for (std::int32_t length : {0, -1, INT32_MIN}) {
    const Loaded loaded = Load(text, {0, 0, length});
    EXPECT_EQ(loaded.outcome, HexLoadOutcome::Loaded);
    EXPECT_EQ(loaded.buffer->GetBufferByte(0), 0xFF) << length;
  }
}

}  // namespace
}  // namespace q19::datafile
