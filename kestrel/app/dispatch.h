// SPDX-License-Identifier: GPL-3.0-or-later
// The dispatch table of the main loop: command code -> the command it starts.
#pragma once

#include <cstdint>

namespace q19::kestrel {

struct KestrelContext;

using CommandFunction = void (*)(KestrelContext& ctx);

struct DispatchEntry {
  std::uint8_t code;
  CommandFunction run;
  bool backToTop;       // the menu returns to its top level afterwards
};

// The entry of `code`, or null: a code the table does not hold runs nothing.
const DispatchEntry* FindCommand(std::uint8_t code);

inline constexpr std::uint8_t QuitCode = 200;
inline constexpr std::uint8_t ProtectionCode = 110;

}  // namespace q19::kestrel
