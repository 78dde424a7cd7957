// SPDX-License-Identifier: GPL-3.0-or-later
#include "datafile/data_buffer.h"

#include <algorithm>
#include <new>

namespace q19::datafile {

// Allocates the bytes without throwing, gives null if that fails, and otherwise fills them with
// 0xFF before the new DataBuffer takes ownership.
std::unique_ptr<DataBuffer> DataBuffer::AllocateBuffer() {
  std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[BufferSize]);
  if (!bytes) return nullptr;
  std::fill_n(bytes.get(), BufferSize, std::uint8_t{0xFF});  // an erased chip
  return std::unique_ptr<DataBuffer>(new DataBuffer(std::move(bytes)));
}

}  // namespace q19::datafile
