// SPDX-License-Identifier: GPL-3.0-or-later
// Text between code page 866 and UTF-8 (file names from the file system, typed names on
// their way to it): any bytes convert without fault, and CP866 text survives the round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset/cp866.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::charset;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string asCp866 = Utf8ToCp866(bytes);
  if (asCp866.size() > size) __builtin_trap();  // never more characters than bytes
  if (Utf8ToCp866(Cp866ToUtf8(bytes)) != bytes) __builtin_trap();
  return 0;
}
