// SPDX-License-Identifier: GPL-3.0-or-later
// The one font of a run: 256 glyph slots and the descriptors that travel with them. Its layout
// is that of a LaserJet soft font: a 26-byte font descriptor and, per glyph, a 16-byte
// character descriptor followed by the raster.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace q19::fontconv {

inline constexpr std::size_t kFontDescriptorSize = 26;

// 16-bit fields are big-endian, high byte first.
struct FontDescriptor {
  std::array<std::uint8_t, kFontDescriptorSize> bytes{};

  std::uint16_t U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
  }
  std::int16_t S16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  void SetU16(std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value);
  }
  bool operator==(const FontDescriptor&) const = default;
};

// The twelve descriptor fields that a file can set, in the order of kFields.
enum class Field : std::uint8_t {
  FontType, BaselinePos, CellWidth, CellHeight, Orientation, Spacing,
  SymbolSet, Pitch, Height, Style, Thickness, Typeface,
};
inline constexpr std::size_t kFieldCount = 12;
static_assert(kFieldCount == static_cast<std::size_t>(Field::Typeface) + 1, "kFieldCount counts every Field");

struct FieldInfo {
  std::string_view key;  // its name in the text form
  std::uint8_t offset;
  bool wide;             // 16 bits; else 8
};

inline constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {"FontType", 3, false},   {"BaselinePos", 6, true}, {"CellWidth", 8, true},
    {"CellHeight", 10, true}, {"Orientation", 12, false}, {"Spacing", 13, false},
    {"SymbolSet", 14, true},  {"Pitch", 16, true},       {"Height", 18, true},
    {"Style", 23, false},     {"Thickness", 24, false},  {"Typeface", 25, false},
}};

constexpr const FieldInfo& Info(Field f) { return kFields[static_cast<std::size_t>(f)]; }

// Offset 0 of the font descriptor: its size, 26 in every descriptor the store holds.
inline constexpr std::size_t kDescriptorSizeOffset = 0;

// The BEFORE and BEHIND strings: at most 255 bytes each.
using ByteString = std::vector<std::uint8_t>;
inline constexpr std::size_t kMaxByteString = 255;

// The descriptor part of the file read last, with what the file actually named.
struct FileDescriptor {
  FontDescriptor descriptor;
  std::array<bool, kFieldCount> present{};
  ByteString before;
  ByteString behind;
  bool beforePresent = false;
  bool behindPresent = false;
};

struct OutputDescriptor {
  FontDescriptor descriptor;
  ByteString before;
  ByteString behind;
};

// The character codes that a read or a write may touch.
using CodeSet = std::bitset<256>;
inline bool Allows(const CodeSet& codes, int code) {
  return code >= 0 && code < 256 && codes.test(static_cast<std::size_t>(code));
}

// A character descriptor followed by the raster; a record may hold more bytes than its raster.
using GlyphRecord = std::vector<std::uint8_t>;

class FontStore {
 public:
  std::array<std::optional<GlyphRecord>, 256> slots;
  FileDescriptor file;
  std::optional<FileDescriptor> active;  // saved by the last merge without switch I
  OutputDescriptor output;
  bool readFailed = false;  // the last reader did not get through its file's header

  // A zeroed block for a glyph; empty when memory is exhausted.
  std::optional<GlyphRecord> Allocate(std::size_t length);
  // From now on allocations fail once `bytes` more have been handed out (tests).
  void LimitMemory(std::size_t bytes) { budget_ = bytes; }

 private:
  std::optional<std::size_t> budget_;
};

FontDescriptor ComputeDescriptor(const FontStore& store);

// After a read: save the file's descriptor unless `ignoreFile` (switch I), then recompute the
// output descriptor and take over what the saved descriptor names.
void MergeDescriptor(FontStore& store, bool ignoreFile);

}  // namespace q19::fontconv
