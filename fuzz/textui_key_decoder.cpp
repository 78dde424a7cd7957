// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input of any bytes into PC keys, as a pasted or garbled stream arrives: every
// call consumes input, so the keys never outnumber the bytes, and a mouse click names a
// cell.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textui/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::textui;
  StringByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  KeyDecoder decoder;
  std::size_t keys = 0;
  while (const auto key = decoder.Next(source)) {
    if (++keys > size) __builtin_trap();
    if (key->ch == 0 && key->scan == scan::kMouseClick && (key->mouseRow == 0 || key->mouseColumn == 0)) {
      __builtin_trap();
    }
  }
  return 0;
}
