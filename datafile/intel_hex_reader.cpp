// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/intel_hex_reader.h"

#include "datafile/hex.h"

namespace q19::datafile {
namespace {

constexpr std::uint8_t kDataRecord = 0x00, kEndRecord = 0x01, kSegmentRecord = 0x02,
                       kLinearRecord = 0x04;

// The base that a type 02 or 04 record sets, from its two data bytes.
bool ReadBase(HexRecordLine& line, std::int64_t unit, std::int64_t& base) {
  std::uint8_t high = 0, low = 0;
  if (!ReadHexByte(line, high) || !ReadHexByte(line, low)) return false;
  base = (high * 256 + low) * unit;
  return true;
}

}  // namespace

bool ReadHexByte(HexRecordLine& line, std::uint8_t& value) {
  std::string_view& rest = line.rest;
  const std::size_t take = rest.size() < 2 ? rest.size() : 2;
  int parsed = -1;
  if (take == 2) {
    const int high = HexDigitValue(rest[0]), low = HexDigitValue(rest[1]);
    if (high >= 0 && low >= 0) parsed = high * 16 + low;
  }
  if (parsed < 0) {
    // The prompts' conversion decides the rare cases: one last digit, a digit and a blank.
    const auto slow = ParseHex(rest.substr(0, take));
    if (!slow) return false;
    parsed = *slow;
  }
  rest.remove_prefix(take);
  value = static_cast<std::uint8_t>(parsed);
  line.RecordSum = static_cast<std::uint8_t>(line.RecordSum + value);
  return true;
}

HexLoadOutcome ReadHexRecordHeader(TextLineReader& text, HexRecordLine& line, HexRecordHeader& header) {
  std::string_view record;
  if (!text.Next(record)) return text.Failed() ? HexLoadOutcome::ReadFailed : HexLoadOutcome::InvalidFormat;
  if (record.empty() || record.front() != ':') return HexLoadOutcome::InvalidFormat;
  line = {record.substr(1), 0};
  std::uint8_t high = 0, low = 0;
  if (!ReadHexByte(line, header.length) || !ReadHexByte(line, high) || !ReadHexByte(line, low) ||
      !ReadHexByte(line, header.type)) {
    return HexLoadOutcome::DataError;
  }
  header.offset = static_cast<std::uint16_t>(high * 256 + low);
  return HexLoadOutcome::Loaded;
}

HexLoadOutcome LoadHexRecords(TextLineReader& text, const HexLoadRange& range, DataBuffer& buffer,
                              HexLoadExtent* extent) {
  HexLoadExtent ignored;
  HexLoadExtent& took = extent != nullptr ? *extent : ignored;
  took = {};
  // 64 bits: a type 04 base reaches 0xFFFF0000, and a negative length must not wrap.
  const std::int64_t fileStart = range.FileStart;
  const std::int64_t fileLast = fileStart + std::int64_t{range.RangeLength} - 1;
  const std::int64_t shift = fileStart - range.BufferStart;
  std::int64_t base = 0;  // SegmentBase
  if (text.AtEnd()) return text.Failed() ? HexLoadOutcome::ReadFailed : HexLoadOutcome::Loaded;
  for (;;) {
    HexRecordLine line;
    HexRecordHeader header;
    if (const auto outcome = ReadHexRecordHeader(text, line, header); outcome != HexLoadOutcome::Loaded) {
      return outcome;
    }
    std::int64_t address = base + header.offset;  // no wrap at 64 KiB
    switch (header.type) {
      case kDataRecord:
        for (int i = 0; i < header.length; ++i, ++address) {
          std::uint8_t value = 0;
          if (!ReadHexByte(line, value)) return HexLoadOutcome::DataError;
          if (address >= fileStart && address <= fileLast) {
            buffer.PutBufferByte(static_cast<std::int32_t>(address - shift), value);
            if (took.taken == 0 || address < took.lowest) took.lowest = address;
            if (took.taken == 0 || address > took.highest) took.highest = address;
            ++took.taken;
          }
        }
        {
          std::uint8_t checksum = 0;
          if (!ReadHexByte(line, checksum)) return HexLoadOutcome::DataError;
        }
        if (line.RecordSum != 0) return HexLoadOutcome::ChecksumError;
        break;
      case kEndRecord: return HexLoadOutcome::Loaded;
      case kSegmentRecord:  // the checksum of a base record is not tested
        if (!ReadBase(line, 16, base)) return HexLoadOutcome::DataError;
        break;
      case kLinearRecord:
        if (!ReadBase(line, 0x10000, base)) return HexLoadOutcome::DataError;
        break;
      default: break;  // any other type is skipped
    }
    if (text.AtEnd()) return text.Failed() ? HexLoadOutcome::ReadFailed : HexLoadOutcome::Loaded;
  }
}

}  // namespace q19::datafile
