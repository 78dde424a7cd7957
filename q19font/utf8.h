// SPDX-License-Identifier: GPL-3.0-or-later
// Strict UTF-8 for the font files' Unicode data (PSF2 tables).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q19::font {

// The code point at `at`, which moves past it; empty for a malformed or overlong form.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& at);

void AppendUtf8(std::string& out, char32_t code);

}  // namespace q19::font
