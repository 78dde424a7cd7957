// SPDX-License-Identifier: GPL-3.0-or-later
// The checksums programmer manuals and today's tools print for a run of bytes: the 16-bit
// sum of the bytes and CRC-32 with the zlib polynomial (0xEDB88320, reflected).
#pragma once

#include <cstdint>
#include <span>

namespace q19::datafile {

struct Checksums {
  std::uint16_t sum16 = 0;
  std::uint32_t crc32 = 0;

  friend bool operator==(const Checksums&, const Checksums&) = default;
};

std::uint16_t Sum16(std::span<const std::uint8_t> bytes);
// `crc` is the CRC of the bytes before these (0 for none), so a run can be taken in pieces.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
Checksums ChecksumsOf(std::span<const std::uint8_t> bytes);

}  // namespace q19::datafile
