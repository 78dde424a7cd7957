// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "datafile/file_format_convert.h"
#include "datafile/image_hex_writer.h"
#include "datafile/srecord_writer.h"
#include "fileio/read_all.h"
#include "q19prog/input_pieces.h"
#include "q19prog/output_file.h"

namespace q19::q19prog {
namespace {

using datafile::DataBuffer;
using datafile::DataImage;
using datafile::ImageFormat;

// The largest input taken: far more than any chip's data in any format.
constexpr std::size_t kLargestInput = std::size_t{64} << 20;

std::string Named(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// The value is printed without leading zeros, so 0x08000000 reads 0x8000000. The longest result,
// 0x and sixteen digits, fits the 24 bytes with its terminator.
std::string Hex(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// The text is cut at 199 characters. Paths can be longer than that, so callers join them on as
// strings instead of passing them here. The arguments go through C varargs, so each must match its
// conversion in the format.
template <class... Values>
std::string Format(const char* format, Values... values) {
  char text[200];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The buffer stays null and the ranges stay empty in a failed load, so a caller must look at the
// status before it touches the data.
LoadedData Failed(LoadStatus status, std::string error) {
  LoadedData data;
  data.status = status;
  data.error = std::move(error);
  return data;
}

// The window's first address in the file for a chip range from `chipStart`.
std::uint32_t FileStartOf(const FileWindow& window, ImageFormat format, std::int32_t chipStart) {
  if (window.fileStart) return *window.fileStart;
  // A binary file has no load addresses of its own, so chipStart does not move its default: the
  // first byte of the file goes to chipStart, wherever that is.
  if (format == ImageFormat::Binary) return 0;
  // With a split each chip byte stands for two file bytes, so chip address 0x100 corresponds to
  // load address 0x200.
  return static_cast<std::uint32_t>(chipStart) * (window.split == datafile::Split::None ? 1 : 2);
}

// Loads and saves share this mapping, so a save with the same options returns the bytes to the
// addresses they were loaded from. LoadData passes a length every time, which the error texts
// below rely on when they dereference it; SaveData passes none.
datafile::ImageWindow WindowOf(const FileWindow& window, ImageFormat format, std::int32_t chipStart,
                               std::optional<std::uint64_t> length) {
  datafile::ImageWindow image;
  image.fileStart = FileStartOf(window, format, chipStart);
  image.length = length;
  image.split = window.split;
  image.swap = window.swap;
  return image;
}

// A binary file's start, when one is given, must lie inside it, as kestrel asks.
std::string BinaryStartError(const LoadRequest& request, std::size_t size) {
  const std::uint32_t offset = request.window.fileStart.value_or(0);
  // An offset equal to the size is refused too: a 4-byte file accepts 0 to 3. An empty file
  // accepts no given start, not even 0.
  if (!request.window.fileStart || offset < size) return {};
  return "--file-start=" + Hex(offset) + " is not inside " + Named(request.path) + " (" +
         std::to_string(size) + " bytes)";
}

// Called when the window gave no byte. The tests run from the plainest cause to the least: a file
// of no bytes, a record file without data records, and last a window that misses the data. Lowest
// and Highest are asked only after the image is known to hold something.
std::string NothingTaken(const LoadRequest& request, std::size_t size, const DataImage& file,
                         const datafile::ImageWindow& window) {
  if (size == 0) return Named(request.path) + ": no data (an empty file)";
  if (file.empty()) return Named(request.path) + ": the file holds no data";
  // The sum is made in 64 bits and capped at the top of the address space, so a window near
  // 0xFFFFFFFF does not wrap to a low address. From 0 with 0x2000 bytes the last address is
  // 0x1FFF.
  const auto last = static_cast<std::uint32_t>(std::min(
      std::uint64_t{window.fileStart} + std::uint64_t{*window.length} - 1, datafile::AddressSpace - 1));
  return Named(request.path) + ": no data at load addresses " + AddressSpan(window.fileStart, last) +
         "; the file's data lies at " + AddressSpan(file.Lowest(), file.Highest()) + " (see --file-start)";
}

// Where the bytes of `file` outside the window lie, as "0x2000-0x7FFF" (three ranges at most).
std::string LeftOutText(const DataImage& file, const datafile::ImageWindow& window) {
  const std::uint64_t first = window.fileStart;
  // A split window covers twice as many file addresses as chip bytes.
  const std::uint64_t span = *window.length * (window.split == datafile::Split::None ? 1 : 2);
  const std::uint64_t last = std::min(first + span, datafile::AddressSpace) - 1;
  std::vector<datafile::AddressRange> out;
  // One range can stick out at both ends and then gives two entries. With a window of
  // 0x0000-0x1FFF, a range 0x0000-0x7FFF gives the single entry 0x2000-0x7FFF.
  for (const datafile::AddressRange& r : file.Ranges()) {
    // The subtraction cannot wrap, because an address below the window means that the window's
    // first address is above 0.
    if (r.first < first) out.push_back({r.first, static_cast<std::uint32_t>(std::min<std::uint64_t>(r.last, first - 1))});
    if (r.last > last) out.push_back({static_cast<std::uint32_t>(std::max<std::uint64_t>(r.first, last + 1)), r.last});
  }
  std::string text;
  for (std::size_t i = 0; i < out.size() && i < 3; ++i) {
    text += (i > 0 ? ", " : "") + AddressSpan(out[i].first, out[i].last);
  }
  if (out.size() > 3) text += ", ...";
  return text;
}

// Used when data lies outside the window and no option said that a part is wanted. It names the
// ways out: leave the rest behind, or choose another window.
std::string TooMuchData(const LoadRequest& request, const DataImage& file, const datafile::ImageWindow& window,
                        std::uint64_t leftOut) {
  return Named(request.path) + ": " + std::to_string(leftOut) + " bytes at " + LeftOutText(file, window) +
         " do not fit the " + std::to_string(*window.length) + " bytes from chip address " +
         Format("0x%04X", static_cast<unsigned>(request.chipStart)) + " (--truncate leaves them out; --file-start, --chip-start or --length " +
         "takes another part)";
}

// The chip ranges of the bytes taken, adjacent runs joined.
std::vector<chipio::ChipRange> ChipRangesOf(const DataImage& image) {
  std::vector<chipio::ChipRange> ranges;
  for (const datafile::AddressRange& r : image.Ranges()) {
    const auto start = static_cast<std::int32_t>(r.first);
    const auto length = static_cast<std::int32_t>(r.last - r.first + 1);
    // Joining relies on the ranges coming lowest first, as just the last one is compared. A range
    // at 0x0000 of 0x100 bytes followed by one at 0x0100 becomes a single range of 0x200.
    if (!ranges.empty() && ranges.back().ChipStart + ranges.back().RangeLength == start) {
      ranges.back().RangeLength += length;
    } else {
      // The chip start and the buffer start are the same number, since LoadData lays the buffer
      // out by chip address.
      ranges.push_back({start, start, length});
    }
  }
  return ranges;
}

}  // namespace

std::optional<ImageFormat> LoadFormat(const std::string& path, std::string_view bytes, FileFormat asked,
                                      std::string& error) {
  if (asked != FileFormat::Auto) return ImageFormatOf(asked);
  const datafile::ContentKind kind = datafile::ClassifyContent(bytes);
  if (kind == datafile::ContentKind::IntelHex) return ImageFormat::IntelHex;
  if (kind == datafile::ContentKind::Srecord) return ImageFormat::Srecord;
  // Standard input has no name to go by.
  if (path != "-") {
    const ImageFormat byName = ImageFormatOf(FormatForName(path));
    // Binary is also what FormatForName gives for a name it does not know, so it proves nothing
    // here and the content decides below.
    if (byName != ImageFormat::Binary) return byName;
  }
  if (kind == datafile::ContentKind::Binary) return ImageFormat::Binary;
  error = Named(path) + ": not a data file: text with no Intel HEX or S-record line in it " +
          "(--format=bin takes its bytes as data)";
  return std::nullopt;
}

std::string AddressSpan(std::uint32_t first, std::uint32_t last) {
  // Both ends get the same width, chosen by the last, as in 0x00000000-0x08000000.
  return last > 0xFFFF ? Format("0x%08X-0x%08X", first, last) : Format("0x%04X-0x%04X", first, last);
}

bool ReadInput(const std::string& path, int stdinFd, std::string& bytes, std::string& error,
               const std::function<bool()>& stopped) {
  const bool standardInput = path == "-";
  // The caller's descriptor for standard input stays out of this owner, which holds -1 then; just
  // a file opened here is kept in it.
  const fileio::UniqueFd opened(standardInput ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const int fd = standardInput ? stdinFd : opened.Get();
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  fileio::ReadAllResult read = fileio::ReadAll(fd, kLargestInput, stopped);
  // The bytes are handed over whatever the status, so after a false return they may be a part of
  // the input and must not be used.
  bytes = std::move(read.bytes);
  if (read.status == fileio::ReadAllResult::Failed) error = Named(path) + ": " + std::strerror(read.error);
  if (read.status == fileio::ReadAllResult::TooBig) error = Named(path) + ": more than 64 MiB, not a chip's data";
  // A status other than Done, Failed or TooBig also returns false but leaves the error text as it
  // was. A caller cannot take an empty text for success.
  return read.status == fileio::ReadAllResult::Done;
}

// The text carries no file name; callers put it in front. The switch has no default, and the
// return after it covers values that no case lists.
std::string LoadErrorText(const datafile::LoadResult& r, ImageFormat format) {
  using datafile::LoadError;
  const std::size_t line = r.line;
  switch (r.error) {
    case LoadError::None: return {};
    case LoadError::NotARecord:
      return Format("line %zu: not an %s", line,
                    format == ImageFormat::Srecord ? "S-record" : "Intel HEX record");
    case LoadError::NotHex:
      return Format("line %zu: a character that is not a hexadecimal digit, or an odd count", line);
    case LoadError::WrongLength:
      return Format("line %zu: the record holds more or fewer bytes than its count says", line);
    case LoadError::Checksum:
      // found is the checksum written in the record and expected the one worked out from its
      // bytes: for :0100100005EB these are EB and EA.
      return Format("line %zu: checksum %02X, the record's bytes give %02X", line, r.found, r.expected);
    case LoadError::UnknownType: return Format("line %zu: a record type the format does not define", line);
    case LoadError::BadRecord:
      return Format("line %zu: a record with the wrong number of bytes for its type", line);
    case LoadError::CountMismatch:
      // Here found is the number in the count record and expected the number of data records
      // counted in the file.
      return Format("line %zu: the count record says %u data records, the file has %u", line, r.found,
                    r.expected);
    case LoadError::AddressOverflow: return Format("line %zu: data past address 0xFFFFFFFF", line);
    case LoadError::Overlap:
      return Format(
          "line %zu: address 0x%08X given twice, %02X and then %02X (--allow-overlap takes the later)", line,
          r.overlap.address, r.overlap.earlier, r.overlap.later);
    case LoadError::NoEndRecord: return "no end record :00000001FF; the file may be cut short";
    case LoadError::AfterEnd: return Format("line %zu: a record after the end record", line);
  }
  return {};
}

// Chooses between two ways of loading. Records in an input larger than its first piece go to the
// reader as they arrive; all else is read to its end first and loaded from the text. The caller
// must test the error before it looks at the format or the load result.
FileImageLoad LoadFileImage(const std::string& path, int stdinFd, FileFormat asked,
                            const datafile::LoadOptions& options, const std::function<bool()>& stopped,
                            DataImage& image) {
  FileImageLoad result;
  InputPieces input;
  if (!input.Open(path, stdinFd, stopped)) {
    result.error = input.Error();
    return result;
  }
  std::optional<ImageFormat> streamed;
  // Under Auto the input can be streamed only if what has been read so far shows records. If it
  // does not, the whole text is read and LoadFormat decides.
  if (!input.Whole() && asked == FileFormat::Auto) streamed = input.RecordFormat();
  // A record format that was asked for is streamed whatever the content looks like, so its reader
  // reports the fault. Binary is left out here and is read whole.
  if (!input.Whole() && asked != FileFormat::Auto && asked != FileFormat::Binary) streamed = ImageFormatOf(asked);
  if (!streamed && !input.ReadRest()) {
    result.error = input.Error();
    return result;
  }
  result.format = streamed ? streamed : LoadFormat(path, input.Text(), asked, result.error);
  if (!result.format) return result;
  result.loaded = streamed ? datafile::LoadRecords(input, *result.format, image, options)
                           : datafile::LoadImage(input.Text(), *result.format, image, options);
  // A broken read can look like a damaged or short file to the reader, so the read error is kept
  // here, and LoadData tests it before the reader's own result.
  result.error = input.Error();  // a read that failed in the middle
  // Taken after the load, because a streamed input has not been read to its end before that.
  result.size = input.Size();
  return result;
}

// Checks the request, reads the file into an image at its own addresses, takes the window out of
// it at chip addresses, and lays that over a buffer full of the fill byte. Each failure returns at
// once through Failed, so the order of the checks decides which message the user sees.
LoadedData LoadData(const LoadRequest& request) {
  // room must not be negative, as the cast would make it a huge limit. With 0x2000 bytes of room,
  // a length of 0x2000 passes and 0x2001 is refused.
  if (request.length && *request.length > static_cast<std::uint32_t>(request.room)) {
    return Failed(LoadStatus::BadRequest, "--length=" + Hex(*request.length) + " is more than the " +
                                              std::to_string(request.room) + " bytes there is room for");
  }
  DataImage file;
  datafile::LoadOptions options;
  if (request.allowOverlap) options.overlap = datafile::OverlapPolicy::TakeLater;
  const FileImageLoad read = LoadFileImage(request.path, request.stdinFd, request.format, options, request.stopped, file);
  // This must come before the format is dereferenced: LoadFileImage leaves the format unset only
  // when it has set an error.
  if (!read.error.empty()) return Failed(LoadStatus::FileError, read.error);
  const ImageFormat format = *read.format;
  const datafile::LoadResult& loaded = read.loaded;
  LoadedData data;
  data.format = FileFormatOf(format);
  // Tested before the window is taken, so that an offset past the end is reported as a usage error
  // and not as a file without data.
  if (format == ImageFormat::Binary) {
    if (std::string bad = BinaryStartError(request, read.size); !bad.empty()) {
      return Failed(LoadStatus::BadRequest, std::move(bad));
    }
  }
  if (!loaded.Ok())
    return Failed(LoadStatus::FileError, Named(request.path) + ": " + LoadErrorText(loaded, format));
  // The window reaches as far as there is room; the range ends with the last byte taken.
  const datafile::ImageWindow window =
      WindowOf(request.window, format, request.chipStart,
               request.length.value_or(static_cast<std::uint32_t>(request.room)));
  const datafile::WindowResult taken =
      datafile::TakeWindow(file, window, static_cast<std::uint32_t>(request.chipStart));
  if (taken.report.takenBytes == 0)
    return Failed(LoadStatus::FileError, NothingTaken(request, read.size, file, window));
  // Data outside the window is an error unless the user chose a part, by takePart or by a length.
  // Without this a file too large for the chip would be cut with no word about it.
  if (taken.report.leftOut > 0 && !request.takePart && !request.length)
    return Failed(LoadStatus::FileError, TooMuchData(request, file, window, taken.report.leftOut));
  data.buffer = DataBuffer::AllocateBuffer();
  if (!data.buffer) return Failed(LoadStatus::FileError, "not enough memory");
  // The fill goes in first and the file's runs over it, so whatever no run covers keeps the fill.
  std::fill(data.buffer->Bytes().begin(), data.buffer->Bytes().end(), request.fill);
  for (const datafile::ImageRun& run : taken.image.Runs()) {
    // A run's start is a chip address and serves directly as the buffer index. The window is at
    // most room bytes long, so the caller must choose chipStart and room to end inside the buffer.
    std::copy(run.bytes.begin(), run.bytes.end(), data.buffer->Bytes().begin() + run.start);
  }
  // A given length counts in full, even where the file ends sooner. Otherwise the last byte taken
  // sets it: from chipStart 0x10 with the highest byte at 0x12, the length is 3. An image without
  // data has been turned away above, so Highest has an answer.
  data.length = request.length ? static_cast<std::int32_t>(*request.length)
                               : static_cast<std::int32_t>(taken.image.Highest()) - request.chipStart + 1;
  // With filled set, the gaps belong to the data and one range covers them; else the ranges leave
  // out the bytes that merely hold the fill.
  data.ranges = request.filled ? std::vector<chipio::ChipRange>{{request.chipStart, request.chipStart, data.length}}
                               : ChipRangesOf(taken.image);
  data.report = {taken.report.taken, taken.report.takenBytes, taken.report.leftOut, loaded.start};
  return data;
}

// The folders are cut off first, so a dot in a folder's name cannot pass for an extension:
// out.hex/rom is judged as rom.
FileFormat FormatForName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return FileFormatOf(
      datafile::ImageFormatByExtension(slash == std::string::npos ? path : path.substr(slash + 1)));
}

int LeastSrecordType(const std::string& path) {
  // Takes the last four characters, or the whole path when it is shorter.
  std::string lower = path.substr(std::min(path.size(), path.size() >= 4 ? path.size() - 4 : 0));
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes above 0x7F.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == ".s28") return 2;
  if (lower == ".s37") return 3;
  return 1;
}

// Auto would come out as binary, so callers settle it first: SaveData by the name, LoadFormat by
// content and name.
datafile::ImageFormat ImageFormatOf(FileFormat format) {
  switch (format) {
    case FileFormat::IntelHex: return ImageFormat::IntelHex;
    case FileFormat::Srecord: return ImageFormat::Srecord;
    case FileFormat::Auto:
    case FileFormat::Binary: break;
  }
  return ImageFormat::Binary;
}

// The way back from ImageFormatOf. Auto is not among the results, so a reported format is a
// definite one.
FileFormat FileFormatOf(datafile::ImageFormat format) {
  switch (format) {
    case ImageFormat::IntelHex: return FileFormat::IntelHex;
    case ImageFormat::Srecord: return FileFormat::Srecord;
    case ImageFormat::Binary: break;
  }
  return FileFormat::Binary;
}

// With no slash in the path the name starts at 0; out/chip.s37 gives chip.s37.
std::string SrecordHeader(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return path == "-" ? std::string("q19prog") : path.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string RecordSizeError(std::uint32_t recordSize, std::uint32_t highest, int leastType) {
  // An image with one byte at the highest address lets SrecordType say which type that address
  // needs. The byte's value plays no part. The larger of that type and the name's wins, so a .s28
  // file with low data is still reported as S2.
  DataImage top;
  const std::uint8_t byte = 0;
  top.Put(highest, std::span(&byte, 1));
  const int type = std::max(leastType, datafile::SrecordType(top, 0));
  return Format("--record-size=%u: an S%d record holds at most %zu data bytes", recordSize, type,
                datafile::MaxSrecordSize(type));
}

std::string SegmentsError(std::uint32_t highest) {
  return "--hex-segments: 02 records reach 1 MiB, and the data ends at " + Hex(highest);
}

// The shift rounds down to whole MiB: 134217729 bytes, one more than 128 MiB, are shown as 128.
std::string FillError(std::uint64_t bytes) {
  return "the output would hold " + std::to_string(bytes >> 20) +
         " MiB, most of it fill; choose --file-start and --length";
}

namespace {

// A split keeps the other half of the file that is there: false with `error` set when the
// file is there but cannot be read as the format says.
bool KeepOtherHalf(const SaveRequest& request, ImageFormat format, DataImage& image, std::string& error) {
  struct stat info {};
  // In each of these cases there is nothing to keep, and the image stays as it was. Any failure of
  // stat counts as no file being there.
  if (request.window.split == datafile::Split::None || request.path == "-" ||
      ::stat(request.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return true;
  }
  std::string bytes;
  if (!ReadInput(request.path, 0, bytes, error)) return false;
  // The old file is read in the format about to be written, not in the one its content shows. If
  // that fails the save stops, and the old file is not replaced.
  const datafile::LoadResult loaded = datafile::LoadImage(bytes, format, image);
  if (loaded.Ok()) return true;
  error = request.path + ": its other half cannot be kept: " + LoadErrorText(loaded, format);
  return false;
}

// The image as the format writes it; false with `result` telling why not.
bool Encode(const SaveRequest& request, ImageFormat format, DataImage image, std::string& text,
            SaveResult& result) {
  const bool filled = request.fill || format == ImageFormat::Binary;
  // A binary file starts at address 0 whatever its lowest byte, so the space below counts towards
  // its size. Filled records start at the lowest byte.
  const std::uint64_t first = format == ImageFormat::Binary || image.empty() ? 0 : image.Lowest();
  // Tested before any gap is filled, so a huge span is refused before memory is taken for it.
  // first has 64 bits, so the sum cannot wrap: a binary whose highest byte is at 0x08000000 counts
  // 0x08000001 bytes.
  if (filled && !image.empty() && image.Highest() - first + 1 > datafile::MaxFilledOutput) {
    result.error = FillError(image.Highest() - first + 1);
    result.usage = true;
    return false;
  }
  if (request.fill && !image.empty()) {  // the gaps between the lowest and the highest byte
    const std::uint32_t lowest = image.Lowest();
    // Flattening gives one run without gaps, and putting it back makes the fill ordinary data for
    // the writers below. The image was passed by value, so the caller's own is not changed.
    image.Put(lowest, image.Flatten(lowest, image.Highest() - lowest + 1, *request.fill));
  }
  datafile::StringSink sink(text);
  datafile::WriteOutcome outcome = datafile::WriteOutcome::Written;
  switch (format) {
    case ImageFormat::Binary:
      // The end is one past the highest byte, in 64 bits so that 0xFFFFFFFF does not wrap to 0. An
      // empty image gives an empty range. Without a given fill, gaps are written as 0xFF.
      outcome = datafile::WriteBinaryImage(image, 0, image.empty() ? 0 : std::uint64_t{image.Highest()} + 1,
                                           request.fill.value_or(0xFF), sink);
      break;
    case ImageFormat::IntelHex: {
      datafile::HexWriteOptions options;
      options.recordSize = request.recordSize.value_or(options.recordSize);
      options.segments = request.hexSegments;
      options.crlf = request.crlf;
      // A HEX file gets a start address just when one was given, unlike the S-records below.
      if (request.start) options.start = datafile::StartAddress{datafile::StartAddress::Linear, *request.start};
      outcome = datafile::WriteIntelHex(image, options, sink);
      break;
    }
    case ImageFormat::Srecord: {
      datafile::SrecordWriteOptions options;
      options.recordSize = request.recordSize.value_or(options.recordSize);
      options.crlf = request.crlf;
      options.header = SrecordHeader(request.path);
      // S-records always end with one: the window's first load address, where the data
      // goes back to, unless one is given.
      options.start = request.start.value_or(request.window.fileStart.value_or(0));
      // The name can ask for a wider type than the addresses need; RecordSizeError below is given
      // the same value, so its message fits the type written.
      options.leastType = LeastSrecordType(request.path);
      outcome = datafile::WriteSrecords(image, options, sink);
      break;
    }
  }
  switch (outcome) {
    case datafile::WriteOutcome::Written: return true;
    case datafile::WriteOutcome::BadRecordSize:
      result.error = RecordSizeError(request.recordSize.value_or(0), image.empty() ? 0 : image.Highest(),
                                     LeastSrecordType(request.path));
      break;
    case datafile::WriteOutcome::AboveSegmentRange: result.error = SegmentsError(image.Highest()); break;
    case datafile::WriteOutcome::SinkFailed: return false;  // not from a string
  }
  // Reached for a bad record size and for data above the segment range, both of which come from
  // the options chosen.
  result.usage = true;
  return false;
}

}  // namespace

// Gathers small writes until at least 0x10000 bytes are waiting. True can therefore mean stored
// and not yet written, and a writer must end with Flush or the tail stays in memory. After an
// error each further call is refused.
bool OutputSink::Write(std::string_view bytes) {
  if (!error_.empty()) return false;
  pending_.append(bytes);
  return pending_.size() < kPiece || Flush();
}

bool OutputSink::Flush() {
  if (!error_.empty()) return false;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(pending_.data()),
                                           pending_.size());
  const bool written = out_.Write(data, error_);
  // Cleared after a failure as well: the error stops all later writes, so these bytes would not be
  // sent again.
  pending_.clear();
  return written;
}

// The steps must keep this order: the data goes to the OutputFile, the stop is asked for, and
// Commit comes last, so every failure before it returns without committing. stopped is called
// without a test, so it must hold a function. A stop returns false and sets no error.
bool WriteOutput(const std::string& path, int stdoutFd, std::string_view bytes,
                 const std::function<bool()>& stopped, std::string& error) {
  OutputFile out = OutputFile::Open(path, stdoutFd, error);
  if (!out.IsOpen()) return false;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!out.Write(data, error)) return false;
  if (stopped()) return false;  // nothing is left under the name
  return out.Commit(error);
}

// Builds the whole output in memory before it opens the file, so an option the format cannot carry
// is reported without touching the target. A result that is not saved can have an empty error,
// when stopped said so.
SaveResult SaveData(const SaveRequest& request, const DataBuffer& buffer, const chipio::ChipRange& range,
                    const std::function<bool()>& stopped) {
  SaveResult result;
  result.format = request.format == FileFormat::Auto ? FormatForName(request.path) : request.format;
  const ImageFormat format = ImageFormatOf(result.format);
  DataImage image;
  // The old half has to be in the image before the window is placed, so that both halves are
  // encoded together.
  if (!KeepOtherHalf(request, format, image, result.error)) return result;
  const auto all = buffer.Bytes();
  // The test also keeps a negative length away from the cast, which would turn it into a huge
  // count.
  const std::span<const std::uint8_t> bytes = range.RangeLength > 0
                                                  ? all.subspan(static_cast<std::size_t>(range.BufferStart),
                                                                static_cast<std::size_t>(range.RangeLength))
                                                  : std::span<const std::uint8_t>();
  // No length is passed, as the span itself says how much there is.
  if (!datafile::PlaceWindow(bytes, WindowOf(request.window, format, range.ChipStart, std::nullopt), image)) {
    result.error =
        "--file-start=" + Hex(request.window.fileStart.value_or(0)) + ": the data would run past 0xFFFFFFFF";
    result.usage = true;
    return result;
  }
  std::string text;
  if (!Encode(request, format, std::move(image), text, result)) return result;
  result.saved = WriteOutput(request.path, request.stdoutFd, text, stopped, result.error);
  return result;
}

}  // namespace q19::q19prog
