// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/kit/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "chipio/chip_types.h"
#include "kestrel/kit/engine.h"
#include "fileio/read_all.h"
#include "fileio/whole_file.h"

namespace q19::kestrel {
namespace {

// Field offsets in file order.
constexpr std::size_t kChipIndexAt = 0;
constexpr std::size_t kDataFileNameAt = 1;
constexpr std::size_t kOptionsAt = kDataFileNameAt + DataFileNameSize;  // 257
constexpr std::size_t kReservedAt = kOptionsAt + OptionCount;           // 261
constexpr std::size_t kFileFormatAt = kReservedAt + ReservedSize;       // 287
static_assert(kFileFormatAt + 1 == SettingsSize);

std::string Describe(const std::filesystem::path& path, const char* what, int error) {
  return path.string() + ": " + what + ": " + std::strerror(error);
}

}  // namespace

std::string Settings::DataFileNameText() const {
  const std::size_t length = DataFileName[0];
  return std::string(reinterpret_cast<const char*>(DataFileName.data() + 1), length);
}

void Settings::SetDataFileName(std::string_view name) {
  const std::size_t length = std::min<std::size_t>(name.size(), DataFileNameSize - 1);
  DataFileName.fill(0);
  DataFileName[0] = static_cast<std::uint8_t>(length);
  std::copy_n(name.begin(), length, DataFileName.begin() + 1);
}

std::array<std::uint8_t, SettingsSize> EncodeSettings(const Settings& s) {
  std::array<std::uint8_t, SettingsSize> bytes{};
  bytes[kChipIndexAt] = s.ChipIndex;
  std::copy(s.DataFileName.begin(), s.DataFileName.end(), bytes.begin() + kDataFileNameAt);
  std::copy(s.Options.begin(), s.Options.end(), bytes.begin() + kOptionsAt);
  std::copy(s.Reserved.begin(), s.Reserved.end(), bytes.begin() + kReservedAt);
  bytes[kFileFormatAt] = s.FileFormat;
  return bytes;
}

void DecodeSettings(std::span<const std::uint8_t> bytes, Settings& s) {
  // Start from what the record holds now, so the bytes a short file lacks keep it.
  auto record = EncodeSettings(s);
  std::copy_n(bytes.begin(), std::min(bytes.size(), SettingsSize), record.begin());
  s.ChipIndex = record[kChipIndexAt] < ChipTypeCount ? record[kChipIndexAt] : 0;
  std::copy_n(record.begin() + kDataFileNameAt, DataFileNameSize, s.DataFileName.begin());
  std::copy_n(record.begin() + kOptionsAt, OptionCount, s.Options.begin());
  std::copy_n(record.begin() + kReservedAt, ReservedSize, s.Reserved.begin());
  s.FileFormat = record[kFileFormatAt];
}

SettingsFileStatus ReadSettingsFile(const std::filesystem::path& path, Settings& settings,
                                    std::string& error) {
  // Only a regular file is one: a FIFO would hang the start, a device give any bytes.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    error = Describe(path, "cannot open", errno);
    return SettingsFileStatus::NotFound;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + ": not a regular file";
    return SettingsFileStatus::NotFound;
  }
  const fileio::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.IsOpen() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = Describe(path, "cannot open", !fd.IsOpen() ? errno : EINVAL);
    return SettingsFileStatus::NotFound;
  }
  // A short file: the rest keeps its start values; a longer one: the rest is not read.
  const fileio::ReadAllResult read = fileio::ReadAll(fd.Get(), SettingsSize);
  if (read.status == fileio::ReadAllResult::Failed) {
    error = Describe(path, "read error", read.error);
    return SettingsFileStatus::IoError;
  }
  DecodeSettings(std::span(reinterpret_cast<const std::uint8_t*>(read.bytes.data()), read.bytes.size()), settings);
  return SettingsFileStatus::Ok;
}

namespace {

using Record = std::array<std::uint8_t, SettingsSize>;

// The regular file the settings go to: `path` itself, the file a link names, or a new
// file at `path` when nothing stands there. Anything else is left alone.
struct SettingsTarget {
  std::filesystem::path file;
  bool exists = false;
  struct stat info {};  // of the existing file
  std::string refusal;  // why nothing is written
};

SettingsTarget FindTarget(const std::filesystem::path& path) {
  SettingsTarget target;
  target.file = path;
  if (::stat(path.c_str(), &target.info) == 0) {
    target.exists = true;
    if (!S_ISREG(target.info.st_mode)) {
      target.refusal = path.string() + ": not a regular file";
      return target;
    }
    // A link stays a link: the file it names is the one written.
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) target.file = std::filesystem::canonical(path, ec);
    if (ec) target.refusal = Describe(path, "cannot follow the link", ec.value());
    return target;
  }
  struct stat link {};
  if (errno != ENOENT) {
    target.refusal = Describe(path, "cannot write", errno);
  } else if (::lstat(path.c_str(), &link) == 0) {
    target.refusal = path.string() + ": not a regular file";  // a link to nothing
  }
  return target;
}

}  // namespace

bool WriteSettingsFile(const std::filesystem::path& path, const Settings& settings,
                       std::string& error) {
  const SettingsTarget target = FindTarget(path);
  if (!target.refusal.empty()) {
    error = target.refusal;
    return false;
  }
  // A settings file the user may not write stays as it is, as it would if written in place.
  if (target.exists && ::access(target.file.c_str(), W_OK) != 0) {
    error = Describe(target.file, "cannot write", errno);
    return false;
  }
  // A folder that takes no new file gets the file rewritten where it stands.
  const Record bytes = EncodeSettings(settings);
  fileio::FileResult result;
  fileio::WholeFile file = fileio::WholeFile::Open(target.file, {.sync = true, .inPlaceFallback = true}, result);
  if (!file.IsOpen()) {
    error = Describe(target.file, target.exists ? "cannot write" : "cannot create", result.error);
    return false;
  }
  if (const int failed = file.Write(bytes); failed != 0) result = {fileio::FileStatus::Failed, failed};
  if (result) result = file.Commit();
  if (!result) error = Describe(target.file, "write error", result.error);
  return static_cast<bool>(result);
}

}  // namespace q19::kestrel
