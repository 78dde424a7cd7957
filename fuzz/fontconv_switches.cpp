// SPDX-License-Identifier: GPL-3.0-or-later
// Switch blocks as the command line gives them: any bytes after the "/".
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fontconv/switches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::fontconv;
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  SwitchState state;
  const SwitchParse parse = ParseSwitchBlock(block, state);
  if (!parse.ok && (parse.shown == 0 || parse.shown > block.size())) __builtin_trap();
  if (parse.ok && (state.L != 0) + (state.T != 0) + (state.S != 0) > 1) __builtin_trap();
  return 0;
}
