// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/checksums.h"

#include <array>

namespace q19::datafile {
namespace {

// Builds the byte-indexed CRC table at compile time and folds each byte of a run through it; the
// 16-bit sum is a separate plain pass, and ChecksumsOf pairs the two.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

std::uint16_t Sum16(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return static_cast<std::uint16_t>(sum);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Inverting the earlier result restores the running value, so Crc32(b, Crc32(a)) equals one pass
  // over a then b; an empty run gives `crc` back.
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

Checksums ChecksumsOf(std::span<const std::uint8_t> bytes) { return {Sum16(bytes), Crc32(bytes)}; }

}  // namespace q19::datafile
