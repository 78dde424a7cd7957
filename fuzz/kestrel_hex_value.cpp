// SPDX-License-Identifier: GPL-3.0-or-later
// The hexadecimal prompts' answers as typed: any bytes. A value taken is the digits' value,
// written out again it reads back the same, and the five-digit preset of it reads back as
// its low 20 bits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kestrel/kit/boxes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::kestrel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = ParseHex(text);
  if (!value) return 0;
  bool ok = true;
  std::string_view digits = text;
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  for (char c : digits) {
    ok = ok && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
  }
  char again[9];
  std::snprintf(again, sizeof again, "%X", static_cast<std::uint32_t>(*value));
  ok = ok && ParseHex(again) == value;
  const std::string preset = HexPreset(*value);
  ok = ok && preset.size() == 5 &&
       ParseHex(preset) == static_cast<std::int32_t>(static_cast<std::uint32_t>(*value) & 0xFFFFF);
  if (!ok) __builtin_trap();
  return 0;
}
