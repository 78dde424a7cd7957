// SPDX-License-Identifier: GPL-3.0-or-later
// The work of the editor's range commands on the buffer, apart from their prompts.
#pragma once

#include <cstdint>
#include <string>

#include "datafile/data_buffer.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {

// Every address first..last, ascending, takes `value`; first > last changes nothing.
void FillRange(DataBuffer& buffer, std::int32_t first, std::int32_t last, std::uint8_t value);

// A forward copy, byte by byte, of first..last to destination onwards. A destination inside
// the source above its start reads bytes already written, so the first (destination - first)
// bytes repeat through the destination range. The copy stops at the buffer's last byte.
// first > last changes nothing.
void MoveRange(DataBuffer& buffer, std::int32_t first, std::int32_t last, std::int32_t destination);

// The printed listing of first..last: rows of "AAAAAAAA:" then " HH" per byte, ":", the
// bytes as characters (below 0x20 and 0xFF as blanks), ":" and CR LF. The first row starts
// at `first`, every row runs to the end of its 16-byte row, and the rows go on while their
// start is not above `last`, so first > last still gives the one row from `first`.
// Pre: 0 <= first, last < BufferSize.
std::string PrintListing(const DataBuffer& buffer, std::int32_t first, std::int32_t last);

}  // namespace q19::kestrel
