// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/image_hex_writer.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

// Turns an image into Intel HEX lines and hands them to a sink one at a time. WriteIntelHex
// rejects unusable options first, then has the image cut into records; for each one HexLines puts
// out a base record if the 64 KiB block has changed, then the data. The start record and the end
// record follow. Every write reports success, and the first failure ends the work.
constexpr std::uint32_t kBlock = 0x10000;  // what the 16-bit offset of a record reaches

// Remembers the last base written, so one object must see all records of a file, in file order.
class HexLines {
 public:
  HexLines(const HexWriteOptions& options, ImageSink& out) : options_(options), out_(out) {}

  // ":" LL AAAA TT data CC.
  bool Record(std::uint8_t type, std::uint16_t offset, std::span<const std::uint8_t> data) {
    text_.Start(":");
    // One byte holds the count, so data must not exceed 255 bytes; the recordSize check in
    // WriteIntelHex ensures it.
    text_.Byte(static_cast<std::uint8_t>(data.size()));
    text_.Number(offset, 2);
    text_.Byte(type);
    text_.Bytes(data);
    return out_.Write(text_.Finish(static_cast<std::uint8_t>(0x100 - text_.Sum()), options_.crlf));
  }

  bool Word(std::uint8_t type, std::uint32_t value) {
    const std::uint8_t bytes[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return Record(type, 0, bytes);
  }

  bool Start(const StartAddress& start) {
    const std::uint8_t bytes[] = {
        static_cast<std::uint8_t>(start.value >> 24), static_cast<std::uint8_t>(start.value >> 16),
        static_cast<std::uint8_t>(start.value >> 8), static_cast<std::uint8_t>(start.value)};
    return Record(start.kind == StartAddress::Segmented ? 0x03 : 0x05, 0, bytes);
  }

  // The base record for the 64 KiB block `block`, when it is not the current one.
  bool Base(std::uint32_t block) {
    if (block == block_) return true;
    block_ = block;
    // The reader multiplies a segment by 16: block 1 becomes 0x1000, and block 15, the last that
    // fits 16 bits, 0xF000.
    return options_.segments ? Word(0x02, block * 0x1000) : Word(0x04, block);
  }

 private:
  const HexWriteOptions& options_;
  ImageSink& out_;
  RecordText text_;
  std::uint32_t block_ = 0;  // no base record is needed below 64 KiB
};

}  // namespace

WriteOutcome WriteIntelHex(const DataImage& image, const HexWriteOptions& options, ImageSink& out) {
  if (options.recordSize < 1 || options.recordSize > MaxHexRecordSize) return WriteOutcome::BadRecordSize;
  // Highest() is asked only of an image that has bytes.
  if (options.segments && !image.empty() && image.Highest() >= 16 * kBlock)
    return WriteOutcome::AboveSegmentRange;
  HexLines lines(options, out);
  const bool written =
      ForEachRecord(image, options.recordSize, kBlock, [&](std::uint32_t address, auto data) {
        // 0x08000010 gives block 0x0800 and offset 0x0010; the base must go out first.
        return lines.Base(address / kBlock) && lines.Record(0x00, static_cast<std::uint16_t>(address), data);
      });
  if (!written) return WriteOutcome::SinkFailed;
  if (options.start && options.start->value != 0 && !lines.Start(*options.start))
    return WriteOutcome::SinkFailed;
  return out.Write(options.crlf ? ":00000001FF\r\n" : ":00000001FF\n") ? WriteOutcome::Written
                                                                       : WriteOutcome::SinkFailed;
}

}  // namespace q19::datafile
