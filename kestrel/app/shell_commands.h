// SPDX-License-Identifier: GPL-3.0-or-later
// The commands the shell runs itself: the chip type, the file format and the setting of an
// option.
#pragma once

#include <cstdint>

namespace q19::kestrel {

struct KestrelContext;

// `index`: the chip type in menu order (codes 51 to 59); the buffer is not touched.
void SetChipType(KestrelContext& ctx, std::uint8_t index);
// `format`: 0 Binary, 1 Intel HEX (codes 91 and 92).
void SetFileFormat(KestrelContext& ctx, std::uint8_t format);
void SetOptionFromMenu(KestrelContext& ctx);    // code 100

}  // namespace q19::kestrel
