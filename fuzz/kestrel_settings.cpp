// SPDX-License-Identifier: GPL-3.0-or-later
// KESTREL.CFG of any bytes and any length: read from a real file over a record that already
// holds values, written back and read again. The written file is always the 288-byte record,
// and what was read survives the round trip unchanged.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "chipio/chip_types.h"
#include "kestrel/kit/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace q19::kestrel;
using q19::chipio::ChipTypeCount;

// A folder of our own for the two files, removed when the run ends normally.
class WorkFolder {
 public:
  WorkFolder() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string name = (base / "q19-fuzz-settings.XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    path_ = name;
  }
  ~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Values the file's bytes must overwrite or, where the file ends early, leave in place.
Settings StartValues() {
  Settings s;
  s.ChipIndex = 4;
  s.SetDataFileName("START.HEX");
  s.Options = {1, 0, 1, 0};
  s.Reserved.fill(0x5A);
  s.FileFormat = 1;
  return s;
}

std::vector<std::uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkFolder folder;
  const fs::path input = folder.Path() / "KESTREL.CFG";
  const fs::path output = folder.Path() / "WRITTEN.CFG";
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Check(static_cast<bool>(out));
  }

  const Settings start = StartValues();
  const auto startRecord = EncodeSettings(start);
  Settings read = start;
  std::string error;
  Check(ReadSettingsFile(input, read, error) == SettingsFileStatus::Ok);
  Check(read.ChipIndex < ChipTypeCount);
  Check(read.DataFileNameText().size() < DataFileNameSize);

  // The file reader and the record decoder agree.
  Settings decoded = start;
  DecodeSettings(std::span<const std::uint8_t>(data, size), decoded);
  const auto record = EncodeSettings(read);
  Check(EncodeSettings(decoded) == record);

  // Every byte the file holds is taken as it stands (a chip index out of range becomes 0);
  // past its end the record keeps what it held; bytes past 288 are ignored.
  for (std::size_t i = 0; i < SettingsSize; ++i) {
    if (i >= size) {
      Check(record[i] == startRecord[i]);
    } else if (i == 0) {
      Check(record[0] == (data[0] < ChipTypeCount ? data[0] : 0));
    } else {
      Check(record[i] == data[i]);
    }
  }

  // Written back: exactly the record, and reading it again changes nothing.
  Check(WriteSettingsFile(output, read, error));
  const std::vector<std::uint8_t> written = FileBytes(output);
  Check(written.size() == SettingsSize);
  Check(std::equal(written.begin(), written.end(), record.begin()));
  Settings again;
  Check(ReadSettingsFile(output, again, error) == SettingsFileStatus::Ok);
  Check(EncodeSettings(again) == record);
  return 0;
}
