// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/file_format_convert.h"

#include <algorithm>

#include "datafile/image_hex_writer.h"
#include "datafile/srecord_writer.h"

namespace q19::datafile {
namespace {

// The window's first address as TakeWindow moves it for a split.
std::uint64_t FirstTaken(std::uint32_t fileStart, Split split) {
  // An even split starts at an even address and an odd one at an odd address, so 0x101 moves to
  // 0x102 for Even and 0x100 to 0x101 for Odd. The sum is made in 64 bits because 0xFFFFFFFF + 1
  // would wrap to 0 in 32.
  const bool odd = fileStart % 2 == 1;
  return (split == Split::Even && odd) || (split == Split::Odd && !odd) ? std::uint64_t{fileStart} + 1
                                                                        : fileStart;
}

// The start address as the output's addresses move it: shifted with the data, dropped
// where a split leaves it no place.
std::optional<StartAddress> MovedStart(const std::optional<StartAddress>& start,
                                       const ConvertOptions& options, std::uint64_t first, std::uint32_t to) {
  // A start address given in the options is written as it stands; the offset does not move it.
  if (options.start) return StartAddress{StartAddress::Linear, *options.start};
  if (!start) return std::nullopt;
  // Unmoved data keeps the start's kind too, so a CS:IP start stays CS:IP. Once moved, it becomes
  // linear.
  if (first == to) return start;
  if (options.split != Split::None) return std::nullopt;
  // A move downwards wraps in 64 bits, and the cast brings it back: start 0x08000011 with data
  // moved from 0x08000010 to 0 gives 1.
  return StartAddress{StartAddress::Linear, static_cast<std::uint32_t>(LinearAddress(*start) + (to - first))};
}

WriteOutcome WriteOutput(const DataImage& image, const ConvertOptions& options, const ConvertResult& result,
                         const std::optional<StartAddress>& start, ImageSink& out) {
  switch (options.to) {
    case ImageFormat::Binary:
      return WriteBinaryImage(image, result.outputStart, result.report.positions, options.fill.value_or(0xFF),
                              out);
    case ImageFormat::IntelHex: {
      HexWriteOptions hex;
      // A record size of 0 leaves the writer's own default in place; the S-record case does the
      // same.
      if (options.recordSize != 0) hex.recordSize = options.recordSize;
      hex.segments = options.segments;
      hex.crlf = options.crlf;
      hex.start = start;
      return WriteIntelHex(image, hex, out);
    }
    case ImageFormat::Srecord: {
      SrecordWriteOptions srec;
      if (options.recordSize != 0) srec.recordSize = options.recordSize;
      srec.crlf = options.crlf;
      // A header read from the input wins over the one in the options.
      srec.header = result.load.header.empty() ? options.header : result.load.header;
      srec.start = start ? LinearAddress(*start) : 0;  // S-records have no CS:IP
      srec.leastType = options.leastSrecordType;
      return WriteSrecords(image, srec, out);
    }
  }
  return WriteOutcome::Written;
}

// What TakeWindow gives for a window from `first` through the file's last byte, unmoved.
WindowResult WholeFile(DataImage&& file, std::uint32_t first) {
  // Pre: `file` is not empty and `first` is not above its lowest address. Positions are counted in
  // 64 bits, since 0 through 0xFFFFFFFF is 2^32 of them.
  WindowResult result;
  result.report.taken = file.Ranges();
  result.report.takenBytes = file.size();
  result.report.positions = std::uint64_t{file.Highest()} - first + 1;
  // The move comes last, because the report above is read from `file`.
  result.image = std::move(file);
  return result;
}

// The checksum of the output's positions written into the image; false when its field
// lies outside them.
bool InsertSumInto(DataImage& image, const SumField& field, std::uint32_t start, std::uint64_t positions,
                   std::uint8_t fill, ConvertResult& result) {
  // Checked before anything is summed or stored, so a field outside the range leaves the image as
  // it was.
  if (!Inside(field.address, SumBytes(field.kind), start, positions)) return false;
  SumOfRange sum(field, start);
  // Flattening 64 KiB at a time bounds the buffer: 0x10001 positions are read as one piece of
  // 0x10000 and one of 1.
  for (std::uint64_t done = 0; done < positions; done += 0x10000) {
    const auto at = static_cast<std::uint32_t>(start + done);
    sum.Add(image.Flatten(at, static_cast<std::size_t>(std::min<std::uint64_t>(0x10000, positions - done)), fill));
  }
  // The field may already hold data bytes, so the sum must replace them and not count as a clash.
  image.Put(field.address, sum.Bytes(), OverlapPolicy::TakeLater);
  result.insertedSum = sum.Value();
  return true;
}

}  // namespace

ConvertResult ConvertImage(std::string_view content, const ConvertOptions& options, ImageSink& out) {
  const ImageFormat from = options.from.value_or(DetectImageFormat(content));
  DataImage file;
  const LoadResult load = LoadImage(content, from, file, options.load);
  return ConvertLoadedImage(std::move(file), load, from, options, out);
}

// The stages run in a fixed order: load check, window, size limit, fill, sum, write. `out` is
// first touched by the write, so each earlier failure leaves it without a byte.
ConvertResult ConvertLoadedImage(DataImage file, const LoadResult& load, ImageFormat from,
                                 const ConvertOptions& options, ImageSink& out) {
  ConvertResult result;
  result.from = from;
  result.load = load;
  if (!result.load.Ok()) {
    result.outcome = ConvertResult::LoadFailed;
    return result;
  }
  // Taken now, since `file` may be moved from further down. An empty file goes on with `lowest` 0
  // and ends as EmptyLoad.
  result.fileEmpty = file.empty();
  if (!file.empty()) {
    result.lowest = file.Lowest();
    result.highest = file.Highest();
  }
  ImageWindow window;
  window.fileStart = options.fileStart.value_or(result.lowest);
  window.length = options.length;
  window.split = options.split;
  window.swap = options.swap;
  const std::uint64_t first = FirstTaken(window.fileStart, options.split);
  // Halving rounds down, so both halves of a split land at the same address: 0x08000000 for Even
  // and 0x08000001 for Odd both give 0x04000000.
  result.outputStart =
      options.offset.value_or(static_cast<std::uint32_t>(options.split == Split::None ? first : first / 2));
  // A window that takes the whole file where it lies needs no copy of it.
  const bool whole = !file.empty() && !options.length && options.split == Split::None && !options.swap &&
                     first <= file.Lowest() && result.outputStart == first;
  // The cast loses nothing, because `whole` requires `first` to be at most the file's lowest
  // address. `file` must not be read after this line.
  WindowResult taken = whole ? WholeFile(std::move(file), static_cast<std::uint32_t>(first))
                             : TakeWindow(file, window, result.outputStart);
  result.report = taken.report;
  if (taken.overflow) {
    result.outcome = ConvertResult::Overflow;
    return result;
  }
  if (result.report.takenBytes == 0) {
    result.outcome = ConvertResult::EmptyLoad;
    return result;
  }
  // A sum reads every position, so its range is bounded as a filled output's is.
  const bool filled = options.fill || options.to == ImageFormat::Binary || options.insertSum;
  // Data at 0 and at 0x08000000 alone spans 0x08000001 positions, which is over the limit. Records
  // without fill or sum skip this test, as their gaps cost nothing.
  if (filled && result.report.positions > MaxFilledOutput) {
    result.outcome = ConvertResult::TooLarge;
    return result;
  }
  // Binary output is left out here because WriteBinaryImage fills the gaps itself.
  if (options.fill && options.to != ImageFormat::Binary) {
    for (std::uint64_t done = 0; done < result.report.positions; done += 0x10000) {
      const auto at = static_cast<std::uint32_t>(result.outputStart + done);
      const auto piece = taken.image.Flatten(
          at, static_cast<std::size_t>(std::min<std::uint64_t>(0x10000, result.report.positions - done)),
          *options.fill);
      // The piece holds the data already there with the gaps filled, so putting it back changes
      // the gaps alone.
      taken.image.Put(at, piece);
    }
  }
  // The sum follows the fill and uses the same fill value, and FF by default as the binary writer
  // does, so it agrees with the bytes written.
  if (options.insertSum && !InsertSumInto(taken.image, *options.insertSum, result.outputStart,
                                          result.report.positions, options.fill.value_or(0xFF), result)) {
    result.outcome = ConvertResult::SumOutside;
    return result;
  }
  result.write = WriteOutput(taken.image, options, result,
                             MovedStart(result.load.start, options, first, result.outputStart), out);
  if (result.write != WriteOutcome::Written) result.outcome = ConvertResult::WriteFailed;
  return result;
}

}  // namespace q19::datafile
