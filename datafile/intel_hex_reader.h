// SPDX-License-Identifier: GPL-3.0-or-later
// Loading Intel HEX records into the data buffer.
//
// A record is one text line: ":" LL AAAA TT data CC, every field bytes as two hexadecimal
// digits (either case). Type 00 carries data, 01 ends the file, 02 sets the load base to
// its segment x 16 and 04 to its value x 65536; other types are skipped. The load address
// of a data byte is the base plus the record's offset plus the byte's index; only the
// addresses from FileStart to FileLast are stored, moved to start at BufferStart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datafile/data_buffer.h"
#include "datafile/text_lines.h"

namespace q19::datafile {

// The longest record that can be written: ":" and LL, AAAA, TT, 255 data bytes and CC.
// Lines count up to this length, not only their first 255 characters, so that a valid
// record of more than 122 data bytes loads instead of failing as a data error halfway;
// anything past it is skipped.
inline constexpr std::size_t LongestHexRecord = 1 + 2 * (1 + 2 + 1 + 255 + 1);

struct HexLoadRange {
  std::int64_t FileStart = 0;    // first load address taken (any 32-bit address)
  std::int32_t BufferStart = 0;  // buffer address of the byte at FileStart
  std::int32_t RangeLength = 0;  // load addresses taken; 0 or less takes none
};

enum class HexLoadOutcome {
  Loaded,         // an end record or the end of the text
  InvalidFormat,  // a line without the leading colon
  DataError,      // a field that is not hexadecimal
  ChecksumError,  // a data record whose bytes do not sum to 0; its bytes are stored
  ReadFailed,     // the file could not be read on
};

// What is left of the current record's line, and the sum of the bytes taken from it.
struct HexRecordLine {
  std::string_view rest;
  std::uint8_t RecordSum = 0;
};

struct HexRecordHeader {
  std::uint8_t length = 0;   // LL
  std::uint16_t offset = 0;  // AAAA
  std::uint8_t type = 0;     // TT
};

// Takes the next two characters of the line (one, when only one is left) as a byte and
// adds it to RecordSum; false when they are not hexadecimal or the line is used up.
bool ReadHexByte(HexRecordLine& line, std::uint8_t& value);

// Reads the next line and takes off its mark, LL, AAAA and TT. Loaded here means that a
// header was read; the end of the text gives ReadFailed only when a read failed, else
// InvalidFormat, as an empty line does.
HexLoadOutcome ReadHexRecordHeader(TextLineReader& text, HexRecordLine& line, HexRecordHeader& header);

// Which load addresses a load took.
struct HexLoadExtent {
  std::int64_t lowest = 0;   // with taken > 0: the lowest and highest address stored
  std::int64_t highest = 0;
  std::int64_t taken = 0;    // data bytes stored (an address given twice counts twice)
};

// Loads records until the end record, the end of the text or the first fault. The bytes
// stored before a fault stay in the buffer. An empty text loads nothing. `extent`, when
// given, learns the addresses stored.
HexLoadOutcome LoadHexRecords(TextLineReader& text, const HexLoadRange& range, DataBuffer& buffer,
                              HexLoadExtent* extent = nullptr);

}  // namespace q19::datafile
