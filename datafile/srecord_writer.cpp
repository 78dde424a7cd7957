// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/srecord_writer.h"

#include <algorithm>
#include <span>

#include "datafile/file_format_lines.h"

namespace q19::datafile {
namespace {

// The address bytes of data type 1, 2, 3 (and of its end record 9, 8, 7).
std::size_t AddressBytes(int type) { return static_cast<std::size_t>(type) + 1; }

// Formats one record at a time and hands it to the sink in a single Write, whose result Record
// returns. The same `text_` serves all records, with Start opening each one. The sink is held by
// reference and must outlive this object.
class SrecordLines {
 public:
  SrecordLines(bool crlf, ImageSink& out) : crlf_(crlf), out_(out) {}

  // "S" type, count, address, data, checksum.
  bool Record(char type, std::size_t addressBytes, std::uint32_t address,
              std::span<const std::uint8_t> data) {
    const char mark[] = {'S', type};
    text_.Start({mark, 2});
    // The count covers the address, the data and the checksum. Callers keep `data` within
    // MaxSrecordSize, as the cast would wrap above 255: an S1 with 252 bytes gives 2 + 252 + 1,
    // exactly 255.
    text_.Byte(static_cast<std::uint8_t>(addressBytes + data.size() + 1));
    text_.Number(address, static_cast<int>(addressBytes));
    text_.Bytes(data);
    // The sum is taken after count, address and data have been added; for 03 00 00 its complement
    // is FC.
    return out_.Write(text_.Finish(static_cast<std::uint8_t>(~text_.Sum()), crlf_));
  }

 private:
  bool crlf_;
  ImageSink& out_;
  RecordText text_;
};

}  // namespace

int SrecordType(const DataImage& image, std::uint32_t start) {
  // The end record shares the address width of the data, so `start` counts as well: data at 0 with
  // start 0x08000191 gives type 3. An empty image counts as address 0.
  const std::uint32_t highest = std::max(image.empty() ? 0 : image.Highest(), start);
  return highest <= 0xFFFF ? 1 : highest <= 0xFFFFFF ? 2 : 3;
}

std::size_t MaxSrecordSize(int type) { return 255 - AddressBytes(type) - 1; }

WriteOutcome WriteSrecords(const DataImage& image, const SrecordWriteOptions& options, ImageSink& out) {
  // A `leastType` outside 1 to 3 is brought into range, and it can raise the type but not lower
  // it.
  const int type = std::max(std::clamp(options.leastType, 1, 3), SrecordType(image, options.start));
  // Checked before the first write, so a refusal leaves the sink untouched. The limit follows the
  // final type: 252 fits S1 but not S2.
  if (options.recordSize < 1 || options.recordSize > MaxSrecordSize(type)) return WriteOutcome::BadRecordSize;
  SrecordLines lines(options.crlf, out);
  const auto* header = reinterpret_cast<const std::uint8_t*>(options.header.data());
  // S0 has two address bytes like S1, so the S1 limit cuts the header.
  if (!lines.Record('0', 2, 0, {header, std::min<std::size_t>(options.header.size(), MaxSrecordSize(1))})) {
    return WriteOutcome::SinkFailed;
  }
  std::uint32_t records = 0;
  const bool written = ForEachRecord(image, options.recordSize, 0, [&](std::uint32_t address, auto data) {
    ++records;
    return lines.Record(static_cast<char>('0' + type), AddressBytes(type), address, data);
  });
  if (!written) return WriteOutcome::SinkFailed;
  // The count record holds up to 24 bits; a file of more records goes without one.
  if (records <= 0xFFFFFF &&
      !lines.Record(records <= 0xFFFF ? '5' : '6', records <= 0xFFFF ? 2 : 3, records, {})) {
    return WriteOutcome::SinkFailed;
  }
  // 10 - type pairs 1 with S9, 2 with S8 and 3 with S7.
  return lines.Record(static_cast<char>('0' + 10 - type), AddressBytes(type), options.start, {})
             ? WriteOutcome::Written
             : WriteOutcome::SinkFailed;
}

}  // namespace q19::datafile
