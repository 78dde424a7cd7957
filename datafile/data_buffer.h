// SPDX-License-Identifier: GPL-3.0-or-later
// The one 128 KiB image of a chip that every transfer goes through.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace q19::datafile {

inline constexpr std::int32_t BufferSize = 0x20000;
inline constexpr std::int32_t BufferPieceSize = 0x8000;  // the block moves of the file commands

class DataBuffer {
 public:
  // Null when the memory cannot be had; the caller reports "Not enough memory.".
  static std::unique_ptr<DataBuffer> AllocateBuffer();

  // Callers keep addresses in 0 .. BufferSize - 1. An address outside reads as an erased
  // cell and a store there is dropped, so a caller's slip can never reach other memory.
  std::uint8_t GetBufferByte(std::int32_t address) const {
    return InRange(address) ? bytes_[static_cast<std::size_t>(address)] : 0xFF;
  }
  void PutBufferByte(std::int32_t address, std::uint8_t value) {
    if (InRange(address)) bytes_[static_cast<std::size_t>(address)] = value;
  }

  // Direct access for the block moves of the file commands and the editor's fill and move.
  std::span<std::uint8_t> Bytes() { return {bytes_.get(), BufferSize}; }
  std::span<const std::uint8_t> Bytes() const { return {bytes_.get(), BufferSize}; }

 private:
  explicit DataBuffer(std::unique_ptr<std::uint8_t[]> bytes) : bytes_(std::move(bytes)) {}
  static bool InRange(std::int32_t address) { return address >= 0 && address < BufferSize; }

  std::unique_ptr<std::uint8_t[]> bytes_;
};

}  // namespace q19::datafile
