// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/binary_file.h"

#include <algorithm>
#include <array>

namespace q19::datafile {
namespace {

// The part of [start, start + length) inside the buffer; callers clip first, this only
// makes sure that no slip reaches past the block.
template <class Byte>
std::span<Byte> Clip(std::span<Byte> bytes, std::int32_t start, std::int32_t length) {
  if (start < 0 || start >= BufferSize || length <= 0) return {};
  return bytes.subspan(static_cast<std::size_t>(start),
                       static_cast<std::size_t>(std::min(length, BufferSize - start)));
}

}  // namespace

IoResult LoadBinaryBytes(DataFile& file, const BinaryRange& range, DataBuffer& buffer) {
  const std::span<std::uint8_t> target = Clip(buffer.Bytes(), range.BufferStart, range.RangeLength);
  for (std::size_t done = 0; done < target.size(); done += BufferPieceSize) {
    const std::size_t piece = std::min<std::size_t>(BufferPieceSize, target.size() - done);
    std::size_t got = 0;
    const IoResult result = file.ReadAt(range.FileStart + static_cast<std::int64_t>(done), target.subspan(done, piece), got);
    if (!result) return result;
    if (got < piece) break;  // the end of the file: the rest keeps its old values
  }
  return {};
}

IoResult LoadAlternateBytes(DataFile& file, LoadMode mode, BinaryRange range, DataBuffer& buffer) {
  const bool startOdd = (range.FileStart & 1) != 0;
  if (mode == LoadMode::OddBytes && !startOdd) ++range.FileStart;
  if (mode == LoadMode::EvenBytes && startOdd) ++range.FileStart;
  const std::span<std::uint8_t> target = Clip(buffer.Bytes(), range.BufferStart, range.RangeLength);
  std::array<std::uint8_t, 2 * BufferPieceSize> window{};
  std::uint8_t holding = 0xFF;  // the byte read last
  bool pastEnd = false;
  // The file is read a window at a time; every second byte of it is taken.
  for (std::size_t done = 0; done < target.size(); done += BufferPieceSize) {
    const std::size_t count = std::min<std::size_t>(BufferPieceSize, target.size() - done);
    std::size_t got = 0;
    if (!pastEnd) {
      const IoResult result = file.ReadAt(range.FileStart + 2 * static_cast<std::int64_t>(done),
                                          std::span(window).first(2 * count - 1), got);
      if (!result) return result;
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (2 * i < got)
        holding = window[2 * i];
      else
        pastEnd = true;
      target[done + i] = holding;
    }
  }
  return {};
}

IoResult SaveBinaryBytes(DataFile& file, const DataBuffer& buffer, std::int32_t BufferStart,
                         std::int32_t RangeLength) {
  const std::span<const std::uint8_t> source = Clip(buffer.Bytes(), BufferStart, RangeLength);
  for (std::size_t done = 0; done < source.size(); done += BufferPieceSize) {
    const std::size_t piece = std::min<std::size_t>(BufferPieceSize, source.size() - done);
    std::size_t written = 0;
    if (const IoResult result = file.Write(source.subspan(done, piece), written); !result) return result;
  }
  return {};
}

}  // namespace q19::datafile
