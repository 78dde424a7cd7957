// SPDX-License-Identifier: GPL-3.0-or-later
// For the data file tests: a scratch folder removed afterwards, files in and out of it,
// and buffers filled with a pattern whose every byte differs from its neighbours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_buffer.h"
#include "datafile/data_file.h"

namespace q19::datafile::testing {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "q19-files-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// An endless text: NUL bytes for ever, counted as they are read (the 40 GB sparse file).
class EndlessReader final : public ByteReader {
 public:
  IoResult Read(std::span<char> out, std::size_t& got) override {
    std::fill(out.begin(), out.end(), '\0');
    got = out.size();
    delivered += got;
    return {};
  }
  std::size_t delivered = 0;
};

inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Byte i of the pattern: (i * 7 + i / 256 + seed) mod 256.
inline std::uint8_t PatternByte(std::int64_t i, int seed = 0) {
  return static_cast<std::uint8_t>(i * 7 + i / 256 + seed);
}

inline std::string PatternBytes(std::size_t count, int seed = 0) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(PatternByte(static_cast<std::int64_t>(i), seed));
  return bytes;
}

inline std::unique_ptr<DataBuffer> PatternBuffer(int seed = 0) {
  auto buffer = DataBuffer::AllocateBuffer();
  for (std::int32_t a = 0; a < BufferSize; ++a) buffer->PutBufferByte(a, PatternByte(a, seed));
  return buffer;
}

inline std::string BufferBytes(const DataBuffer& buffer, std::int32_t start, std::int32_t length) {
  std::string bytes;
  for (std::int32_t a = start; a < start + length; ++a) bytes.push_back(static_cast<char>(buffer.GetBufferByte(a)));
  return bytes;
}

}  // namespace q19::datafile::testing
