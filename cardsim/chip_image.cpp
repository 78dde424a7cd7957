#include "cardsim/chip_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace q19::cardsim {
namespace {

std::string describe(const std::string& path, const std::string& what) {
  return "chip image " + path + ": " + what;
}

}  // namespace

ImageLoad loadChipImage(const std::string& path, ChipKind kind) {
  ImageLoad result;
  const std::uint32_t size = imageSize(kind);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    result.bytes.assign(size, 0xFF);
    result.error = saveChipImage(path, result.bytes);
    return result;
  }
  if (ec) return {{}, describe(path, ec.message())};
  if (!std::filesystem::is_regular_file(status)) return {{}, describe(path, "not a regular file")};
  const std::uintmax_t found = std::filesystem::file_size(path, ec);
  if (ec) return {{}, describe(path, ec.message())};
  const bool short8751 = kind == ChipKind::k8751 && found == chipKindInfo(kind).size;
  if (found != size && !short8751) {
    return {{}, describe(path, std::to_string(found) + " bytes, but a " +
                                   std::string(chipKindInfo(kind).name) + " holds " +
                                   std::to_string(size))};
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  result.bytes.assign(size, 0xFF);
  file.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(found));
  if (!file || static_cast<std::uintmax_t>(file.gcount()) != found) {
    return {{}, describe(path, errno ? std::strerror(errno) : "cannot be read")};
  }
  return result;
}

std::string saveChipImage(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return describe(path, errno ? std::strerror(errno) : "cannot be written");
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) return describe(path, errno ? std::strerror(errno) : "write failed");
  return {};
}

}  // namespace q19::cardsim
