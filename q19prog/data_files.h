// The data files q19prog reads and writes. Every load goes through LoadData and every save
// through SaveData, so that a new format is one more case in each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chipio/chip_range.h"
#include "datafile/data_buffer.h"
#include "q19prog/options.h"

namespace q19::q19prog {

struct LoadRequest {
  std::string path;                        // "-" is standard input
  FileFormat format = FileFormat::Auto;    // Auto: told by the content
  std::optional<std::uint32_t> fileStart;  // HEX: the load address of chip address chipStart
                                           // (default: chipStart); binary: the file offset
  std::int32_t chipStart = 0;              // where the first byte taken goes
  std::int32_t room = 0;                   // bytes from chipStart that can be taken
  std::optional<std::uint32_t> length;     // bytes to take; else what the file gives
  int stdinFd = 0;
};

enum class LoadStatus : std::uint8_t {
  Loaded,
  BadRequest,  // the options do not fit the file (a start past its end): a usage error
  FileError,   // the file cannot be read, or is not what its format says
};

struct LoadedData {
  LoadStatus status = LoadStatus::Loaded;
  std::string error;                         // one line, for everything but Loaded
  std::unique_ptr<datafile::DataBuffer> buffer;  // the data at chip addresses, 0xFF elsewhere
  FileFormat format = FileFormat::Binary;    // as read
  std::int32_t length = 0;                   // the range's bytes from chipStart
  std::string note;                          // a remark for the user, or ""
};

LoadedData LoadData(const LoadRequest& request);

struct SaveRequest {
  std::string path;                      // "-" is standard output
  FileFormat format = FileFormat::Auto;  // Auto: told by the name
  int stdoutFd = 1;
};

struct SaveResult {
  bool saved = false;
  std::string error;
  FileFormat format = FileFormat::Binary;  // as written
};

// The format a name asks for: .hex and .ihx Intel HEX, anything else binary.
FileFormat FormatForName(const std::string& path);

// Writes the range's bytes (HEX: at their chip addresses). The file appears only whole;
// `stopped` is asked before it is put under its name, and true leaves nothing.
SaveResult SaveData(const SaveRequest& request, const datafile::DataBuffer& buffer,
                    const chipio::ChipRange& range, const std::function<bool()>& stopped);

}  // namespace q19::q19prog
