// SPDX-License-Identifier: GPL-3.0-or-later
// Binary data files: the file's bytes are the chip's bytes. All bytes move in pieces of
// BufferPieceSize straight between file and buffer; the odd and even modes take every
// second byte of the file.
#pragma once

#include <cstdint>

#include "datafile/data_buffer.h"
#include "datafile/data_file.h"

namespace q19::datafile {

enum class LoadMode { AllBytes, OddBytes, EvenBytes };

struct BinaryRange {
  std::int64_t FileStart = 0;    // offset of the first file byte taken
  std::int32_t BufferStart = 0;  // buffer address that receives it
  std::int32_t RangeLength = 0;  // 0 or less moves nothing
};

// Reads RangeLength bytes from FileStart into the buffer. Bytes the end of the file cuts
// off keep their old buffer values.
IoResult LoadBinaryBytes(DataFile& file, const BinaryRange& range, DataBuffer& buffer);

// Odd bytes start at the first odd offset from FileStart, even bytes at the first even
// one; then file bytes FileStart, FileStart + 2, ... go to consecutive buffer addresses.
// The load always fills RangeLength addresses: past the end of the file each one gets the
// byte read last (0xFF, an erased cell, when none was read).
IoResult LoadAlternateBytes(DataFile& file, LoadMode mode, BinaryRange range, DataBuffer& buffer);

// Writes RangeLength bytes from BufferStart in pieces. A piece the disk takes none of
// stops the save with DiskFull; what was written stays.
IoResult SaveBinaryBytes(DataFile& file, const DataBuffer& buffer, std::int32_t BufferStart,
                         std::int32_t RangeLength);

}  // namespace q19::datafile
