#include "kestrel/kit/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "chipio/chip_types.h"
#include "kestrel/kit/engine.h"
#include "kestrel/kit/unique_fd.h"

namespace q19::kestrel {
namespace {

// Field offsets in file order.
constexpr std::size_t kChipIndexAt = 0;
constexpr std::size_t kDataFileNameAt = 1;
constexpr std::size_t kOptionsAt = kDataFileNameAt + DataFileNameSize;  // 257
constexpr std::size_t kReservedAt = kOptionsAt + OptionCount;           // 261
constexpr std::size_t kFileFormatAt = kReservedAt + ReservedSize;       // 287
static_assert(kFileFormatAt + 1 == SettingsSize);

std::string describe(const std::filesystem::path& path, const char* what, int error) {
  return path.string() + ": " + what + ": " + std::strerror(error);
}

}  // namespace

std::string Settings::dataFileName() const {
  const std::size_t length = DataFileName[0];
  return std::string(reinterpret_cast<const char*>(DataFileName.data() + 1), length);
}

void Settings::setDataFileName(std::string_view name) {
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
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
    error = describe(path, "cannot open", fd.get() < 0 ? errno : EISDIR);
    return SettingsFileStatus::NotFound;
  }
  std::array<std::uint8_t, SettingsSize> bytes{};
  std::size_t got = 0;
  while (got < SettingsSize) {
    const ssize_t n = ::read(fd.get(), bytes.data() + got, SettingsSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = describe(path, "read error", errno);
      return SettingsFileStatus::IoError;
    }
    if (n == 0) break;  // a short file: the rest keeps its start values
    got += static_cast<std::size_t>(n);
  }
  DecodeSettings(std::span<const std::uint8_t>(bytes.data(), got), settings);
  return SettingsFileStatus::Ok;
}

bool WriteSettingsFile(const std::filesystem::path& path, const Settings& settings,
                       std::string& error) {
  std::error_code ec;
  // A link stays a link: the file it names is the one replaced.
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) target = std::filesystem::weakly_canonical(path, ec);
  if (ec) target = path;
  // A settings file the user may not write stays as it is, as it would if written in place.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    error = describe(target, "cannot write", errno);
    return false;
  }
  std::string temp = target.string() + ".XXXXXX";
  UniqueFd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    error = describe(target, "cannot create", errno);
    return false;
  }
  struct stat old {};
  const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  const auto bytes = EncodeSettings(settings);
  std::size_t done = 0;
  bool ok = ::fchmod(fd.get(), mode) == 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd.get()) == 0;
  const int saved = ok ? 0 : (errno ? errno : EIO);
  ok = ::close(fd.release()) == 0 && ok;
  if (ok && ::rename(temp.c_str(), target.c_str()) == 0) return true;
  error = describe(target, "write error", saved ? saved : errno);
  ::unlink(temp.c_str());
  return false;
}

}  // namespace q19::kestrel
