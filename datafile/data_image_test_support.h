// SPDX-License-Identifier: GPL-3.0-or-later
// For the data image tests: records built with their checksums, images from a list of
// runs, patterns whose every byte differs from its neighbours; the scratch folder and files
// are those of the other data file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/data_image.h"
#include "datafile/data_image_load.h"
#include "datafile/test_support.h"

namespace q19::datafile::testing {

using Bytes = std::vector<std::uint8_t>;
using Runs = std::vector<std::pair<std::uint32_t, Bytes>>;  // what an image holds, run by run

inline std::string HexDigits(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  char pair[3];
  for (const std::uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

// One Intel HEX record with its count and checksum, without a line end.
inline std::string HexRecord(std::uint8_t type, std::uint16_t offset, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
                                     static_cast<std::uint8_t>(offset), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (const std::uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
  return ":" + HexDigits(bytes);
}

// One S-record of `type` with an address of `addressBytes` bytes, its count and checksum.
inline std::string Srecord(int type, int addressBytes, std::uint32_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(addressBytes + data.size() + 1)};
  for (int i = addressBytes - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (const std::uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(~sum));
  return "S" + std::to_string(type) + HexDigits(bytes);
}

// Lines joined, each ended with LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

struct Run {
  std::uint32_t start;
  std::vector<std::uint8_t> bytes;
};

inline DataImage ImageOf(std::initializer_list<Run> runs) {
  DataImage image;
  for (const Run& run : runs) image.Put(run.start, run.bytes, OverlapPolicy::TakeLater);
  return image;
}

// Byte i of the pattern: (i * 7 + i / 256 + seed) mod 256.
inline std::vector<std::uint8_t> Pattern(std::size_t count, int seed = 0) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + seed);
  return bytes;
}

// Every run of an image as (start, bytes), to compare images in one assertion.
inline Runs Contents(const DataImage& image) {
  Runs contents;
  for (const ImageRun& run : image.Runs()) contents.emplace_back(run.start, run.bytes);
  return contents;
}

// A text given to a reader, the outcome expected and what the image holds afterwards.
struct LoadCase {
  const char* what;
  std::string text;
  LoadError error;
  std::size_t line;  // of the error
  Runs stored;
};

template <class Reader>
void ExpectLoads(std::span<const LoadCase> cases, Reader read) {
  for (const LoadCase& c : cases) {
    DataImage image;
    const LoadResult result = read(c.text, image);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.line, c.line) << c.what;
    EXPECT_EQ(Contents(image), c.stored) << c.what;
  }
}

}  // namespace q19::datafile::testing
