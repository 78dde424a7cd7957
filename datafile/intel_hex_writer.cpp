// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/intel_hex_writer.h"

#include "datafile/hex.h"

namespace q19::datafile {
namespace {

constexpr int kRecordBytes = 16;
constexpr std::int32_t kSegmentSpan = 0x10000;

void AppendByte(std::string& text, std::uint8_t value) { AppendHex(text, value, 2); }

}  // namespace

bool HexWriter::WriteHexLine(std::string_view text) {
  line_.assign(text);
  AppendByte(line_, static_cast<std::uint8_t>(0x100 - RecordSum));
  line_.append("\r\n");
  RecordSum = 0;
  return out_.Write(line_);
}

// ":02000002" and the segment of the 64 KiB that `address` lies in.
bool HexWriter::WriteSegment(std::int32_t address) {
  const auto segment = static_cast<std::uint16_t>((address / kSegmentSpan) * 0x1000);
  std::string text = ":02000002";
  AppendByte(text, static_cast<std::uint8_t>(segment >> 8));
  AppendByte(text, static_cast<std::uint8_t>(segment & 0xFF));
  RecordSum = static_cast<std::uint8_t>(2 + 2 + (segment >> 8) + (segment & 0xFF));
  return WriteHexLine(text);
}

void HexWriter::StartRecord(std::int32_t address) {
  const auto offset = static_cast<std::uint16_t>(address & 0xFFFF);
  PendingCount = 0;
  PendingRecord.clear();
  AppendByte(PendingRecord, static_cast<std::uint8_t>(offset >> 8));
  AppendByte(PendingRecord, static_cast<std::uint8_t>(offset & 0xFF));
  PendingRecord.append("00");
  RecordSum = static_cast<std::uint8_t>((offset >> 8) + (offset & 0xFF));
}

bool HexWriter::WritePending() {
  std::string text = ":";
  AppendByte(text, static_cast<std::uint8_t>(PendingCount));
  text.append(PendingRecord);
  RecordSum = static_cast<std::uint8_t>(RecordSum + PendingCount);
  return WriteHexLine(text);
}

bool HexWriter::WriteRecords(const DataBuffer& buffer, std::int32_t BufferStart, std::int32_t RangeLength) {
  if (RangeLength > BufferSize - BufferStart) RangeLength = BufferSize - BufferStart;  // callers clip too
  RecordSum = 0;
  if (BufferStart >= kSegmentSpan && !WriteSegment(BufferStart)) return false;
  StartRecord(BufferStart);
  for (std::int32_t i = 0; i < RangeLength; ++i, ++BufferStart) {
    if ((BufferStart & 0xFFFF) == 0 && BufferStart >= kSegmentSpan) {
      if (!WritePending() || !WriteSegment(BufferStart)) return false;
      StartRecord(BufferStart);
    }
    if (PendingCount == kRecordBytes) {
      if (!WritePending()) return false;
      StartRecord(BufferStart);
    }
    const std::uint8_t value = buffer.GetBufferByte(BufferStart);
    AppendByte(PendingRecord, value);
    RecordSum = static_cast<std::uint8_t>(RecordSum + value);
    ++PendingCount;
  }
  if (!WritePending()) return false;
  return out_.Write(std::string(HexEndRecord) + "\r\n");
}

}  // namespace q19::datafile
