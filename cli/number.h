// SPDX-License-Identifier: GPL-3.0-or-later
// A number in an option, parsed in one place for every program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace q19::cli {

// Decimal, or hexadecimal after 0x; nothing for anything else or above 0xFFFFFFFF.
std::optional<std::uint32_t> ParseNumber(std::string_view text);

}  // namespace q19::cli
