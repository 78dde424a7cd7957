// SPDX-License-Identifier: GPL-3.0-or-later
#include "kestrel/editor/range_commands.h"

#include "datafile/hex.h"
#include "kestrel/kit/engine.h"

namespace q19::kestrel {
namespace {

// Fills, copies and lists inclusive address ranges of the buffer, going upwards one byte at a
// time. The listing passes its characters through this filter, which leaves codes from 0x80 to
// 0xFE as they are.
char ListingCharacter(std::uint8_t byte) {
  return byte < 0x20 || byte == 0xFF ? ' ' : static_cast<char>(byte);
}

}  // namespace

void FillRange(DataBuffer& buffer, std::int32_t first, std::int32_t last, std::uint8_t value) {
  for (std::int32_t a = first; a <= last; ++a) buffer.PutBufferByte(a, value);
}

void MoveRange(DataBuffer& buffer, std::int32_t first, std::int32_t last, std::int32_t destination) {
  std::int32_t d = destination;
  // The second test ends the copy when the destination reaches the buffer's end, even with source
  // bytes left.
  for (std::int32_t a = first; a <= last && d < BufferSize; ++a, ++d)
    buffer.PutBufferByte(d, buffer.GetBufferByte(a));
}

std::string PrintListing(const DataBuffer& buffer, std::int32_t first, std::int32_t last) {
  std::string out;
  std::int32_t a = first;
  do {
    // From 0x13 the row ends at 0x20, giving a first row of 13 bytes; later rows start on
    // multiples of 16.
    const std::int32_t rowEnd = (a / 16 + 1) * 16;
    AppendHex(out, static_cast<std::uint32_t>(a), 8);
    out.push_back(':');
    for (std::int32_t b = a; b < rowEnd; ++b) {
      out.push_back(' ');
      AppendHex(out, buffer.GetBufferByte(b), 2);
    }
    out.push_back(':');
    for (std::int32_t b = a; b < rowEnd; ++b) out.push_back(ListingCharacter(buffer.GetBufferByte(b)));
    out += ":\r\n";
    a = rowEnd;
  } while (a <= last);
  return out;
}

}  // namespace q19::kestrel
