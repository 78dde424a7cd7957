// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a buffer range as Intel HEX: records of 16 data bytes at the buffer addresses,
// an extended segment address record (type 02) at the start when it lies above 64 KiB and
// at every 64 KiB boundary, preceded there by the record pending (even when empty), and
// the end record. Upper-case digits; every line ends with CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/data_buffer.h"
#include "datafile/data_file.h"

namespace q19::datafile {

inline constexpr std::string_view HexEndRecord = ":00000001FF";

class HexWriter {
 public:
  explicit HexWriter(TextSink& out) : out_(out) { PendingRecord.reserve(4 + 2 + 2 * 16); }

  // Writes RangeLength bytes from BufferStart (none for 0 or less) and the end record.
  // False when a line could not be written; nothing is written after it.
  bool WriteRecords(const DataBuffer& buffer, std::int32_t BufferStart, std::int32_t RangeLength);

  // Writes `text`, the two digits of (0x100 - RecordSum) mod 256 and CR LF as one line;
  // RecordSum then starts again at 0.
  bool WriteHexLine(std::string_view text);

 private:
  bool WriteSegment(std::int32_t address);
  void StartRecord(std::int32_t address);
  bool WritePending();

  TextSink& out_;
  std::string PendingRecord;  // AAAA, "00" and the data digits gathered so far
  int PendingCount = 0;       // data bytes in PendingRecord, 0 to 16
  std::uint8_t RecordSum = 0;
  std::string line_;          // the line being written
};

}  // namespace q19::datafile
