// SPDX-License-Identifier: GPL-3.0-or-later
// The data files q19prog reads and writes. Every load goes through LoadData and every save
// through SaveData, so that a new format is one more case in each. A file is read into a
// data image at its own addresses (binary: byte i at i), and a window of it goes to the chip;
// what is read from a chip goes the same way back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chipio/chip_range.h"
#include "datafile/data_buffer.h"
#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/data_image_sink.h"
#include "datafile/file_format.h"
#include "datafile/image_window.h"
#include "q19prog/options.h"
#include "q19prog/output_file.h"

namespace q19::q19prog {

// Where the file's data lies and how a window of it is taken, for loads and saves alike.
struct FileWindow {
  std::optional<std::uint32_t> fileStart;  // HEX, S-records: the load address of chip address
                                           // chipStart (default: chipStart, twice that with a
                                           // split); binary: the file offset (default 0)
  datafile::Split split = datafile::Split::None;
  bool swap = false;
};

struct LoadRequest {
  std::string path;                      // "-" is standard input
  FileFormat format = FileFormat::Auto;  // Auto: told by the content
  FileWindow window;
  std::int32_t chipStart = 0;           // where the first byte taken goes
  std::int32_t room = 0;                // bytes from chipStart that can be taken
  std::optional<std::uint32_t> length;  // bytes to take; else what the file gives
  int stdinFd = 0;
  std::function<bool()> stopped;  // asked when a signal breaks a wait for input
  std::uint8_t fill = 0xFF;       // bytes of the range that the file does not give
  bool filled = false;            // --fill: the gaps are part of the data, as the fill
  bool allowOverlap = false;
  bool takePart = false;  // the options chose a part of the file: data outside it is left out
                          // (else such data is a file error)
};

enum class LoadStatus : std::uint8_t {
  Loaded,
  BadRequest,  // the options do not fit the file (a start past its end): a usage error
  FileError,   // the file cannot be read, or is not what its format says
};

// What a load took from the file.
struct LoadReport {
  std::vector<datafile::AddressRange> taken;  // the file's addresses of the bytes taken
  std::uint64_t takenBytes = 0;
  std::uint64_t leftOut = 0;  // bytes of the file outside the range taken
  std::optional<datafile::StartAddress> start;
};

struct LoadedData {
  LoadStatus status = LoadStatus::Loaded;
  std::string error;                             // one line, for everything but Loaded
  std::unique_ptr<datafile::DataBuffer> buffer;  // the data at chip addresses, the fill elsewhere
  FileFormat format = FileFormat::Binary;        // as read
  std::int32_t length = 0;                       // the range's bytes from chipStart
  std::vector<chipio::ChipRange> ranges;         // the chip addresses the file gives (with --fill:
                                                 // the whole range), lowest first
  LoadReport report;
};

LoadedData LoadData(const LoadRequest& request);

// The format a load reads `bytes` of `path` in: the one asked for; else the content's when
// it is records, the name's when the name says HEX or S-records (so a damaged file is named
// by its reader, never taken as binary), binary when it is not text. Text that is neither
// is no data file: "" then, with `error` set.
std::optional<datafile::ImageFormat> LoadFormat(const std::string& path, std::string_view bytes,
                                                FileFormat asked, std::string& error);

// A data file read into `image` in the format LoadFormat tells (or `asked`): a record file
// larger than a piece is read a piece at a time, and only its image is held.
struct FileImageLoad {
  std::optional<datafile::ImageFormat> format;  // none when `error` is set before the load
  datafile::LoadResult loaded;                  // what the reader found
  std::size_t size = 0;                         // the file's bytes
  std::string error;                            // the file cannot be read, or is no data file
};
FileImageLoad LoadFileImage(const std::string& path, int stdinFd, FileFormat asked,
                            const datafile::LoadOptions& options, const std::function<bool()>& stopped,
                            datafile::DataImage& image);

// The whole of a file or of standard input ("-"), at most 64 MiB; false with `error` set
// when it cannot be read, or when a signal breaks the wait and `stopped` says so.
bool ReadInput(const std::string& path, int stdinFd, std::string& bytes, std::string& error,
               const std::function<bool()>& stopped = {});

// "0x0000-0x1FFF", or eight digits when the last address needs them, as the load report shows.
std::string AddressSpan(std::uint32_t first, std::uint32_t last);

// One line for a load that failed: what is wrong and on which line.
std::string LoadErrorText(const datafile::LoadResult& result, datafile::ImageFormat format);

// The S0 header of S-records written to `path`: its name without the folders, or "q19prog"
// for standard output.
std::string SrecordHeader(const std::string& path);

// The lines for outputs that the options cannot give: records too long for the S-record
// type that data up to `highest` needs (or the name asks, LeastSrecordType), data above 02
// records' 1 MiB, a file mostly fill.
std::string RecordSizeError(std::uint32_t recordSize, std::uint32_t highest, int leastType);
std::string SegmentsError(std::uint32_t highest);
std::string FillError(std::uint64_t bytes);

struct SaveRequest {
  std::string path;                      // "-" is standard output
  FileFormat format = FileFormat::Auto;  // Auto: told by the name
  int stdoutFd = 1;
  FileWindow window;                 // with a split, the other half of an existing file is kept
  std::optional<std::uint8_t> fill;  // bytes the file gets but the chip does not give
  std::optional<std::uint32_t> recordSize;
  bool hexSegments = false;
  bool crlf = false;
  std::optional<std::uint32_t> start;  // the start address HEX and S-records carry (S-records:
                                       // else the window's --file-start)
};

struct SaveResult {
  bool saved = false;
  bool usage = false;  // the options cannot be written in the format (a usage error)
  std::string error;
  FileFormat format = FileFormat::Binary;  // as written
};

// The format a name asks for: .hex, .ihx Intel HEX; .srec, .s19, .s28, .s37, .mot
// S-records; anything else binary.
FileFormat FormatForName(const std::string& path);

// The S-record data type a name asks for at least: .s28 2, .s37 3, else 1.
int LeastSrecordType(const std::string& path);

datafile::ImageFormat ImageFormatOf(FileFormat format);  // Pre: not Auto
FileFormat FileFormatOf(datafile::ImageFormat format);

// Writes the range's bytes (HEX, S-records: at their chip addresses, or from --file-start).
// The file appears only whole; `stopped` is asked before it is put under its name, and true
// leaves nothing.
SaveResult SaveData(const SaveRequest& request, const datafile::DataBuffer& buffer,
                    const chipio::ChipRange& range, const std::function<bool()>& stopped);

// A writer's output sent on to an OutputFile a piece at a time, so that a large file is
// never held whole; the first failed write is kept in `error`.
class OutputSink final : public datafile::ImageSink {
 public:
  explicit OutputSink(OutputFile& out) : out_(out) { pending_.reserve(kPiece); }
  bool Write(std::string_view bytes) override;
  bool Flush();
  const std::string& Error() const { return error_; }

 private:
  static constexpr std::size_t kPiece = 0x10000;
  OutputFile& out_;
  std::string pending_;
  std::string error_;
};

// Writes `bytes` to `path` ("-": standard output) so that it appears only whole.
bool WriteOutput(const std::string& path, int stdoutFd, std::string_view bytes,
                 const std::function<bool()>& stopped, std::string& error);

}  // namespace q19::q19prog
