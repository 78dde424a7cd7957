// SPDX-License-Identifier: GPL-3.0-or-later
// The words and numbers of the text font form, shared by its reader, writer and recogniser.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fontconv/font_store.h"

namespace q19::fontconv::text {

struct DescriptorKey {
  std::string_view name;
  std::optional<Field> field;  // MinASCII and MaxASCII are for information only
  int min;
  int max;
  // The writer prints the 16-bit field as a signed number, so -32768 to -1 stand for the
  // values 32768 to 65535 and are taken as such.
  bool negativeAs16Bit = false;
};

inline constexpr int kNoLimit = 32767;

// In the order of the written descriptor lines.
inline constexpr std::array<DescriptorKey, 14> kDescriptorKeys = {{
    {"CellWidth", Field::CellWidth, 1, kNoLimit},
    {"CellHeight", Field::CellHeight, 1, kNoLimit},
    {"MinASCII", std::nullopt, -1, 256},
    {"MaxASCII", std::nullopt, -1, 256},
    {"FontType", Field::FontType, 0, 255},
    {"BaselinePos", Field::BaselinePos, 0, kNoLimit},
    {"Orientation", Field::Orientation, 0, 1},
    {"Spacing", Field::Spacing, 0, 1},
    {"SymbolSet", Field::SymbolSet, 0, kNoLimit, true},
    {"Pitch", Field::Pitch, 1, kNoLimit, true},
    {"Height", Field::Height, 0, kNoLimit, true},
    {"Style", Field::Style, 0, 1},
    {"Thickness", Field::Thickness, -7, 7},
    {"Typeface", Field::Typeface, 0, kNoLimit},
}};

inline constexpr std::string_view kBefore = "BEFORE";
inline constexpr std::string_view kBehind = "BEHIND";

enum class BlockKey { Ascii, DeltaX, LeftOffset, TopOffset, Orientation };
inline constexpr std::array<std::string_view, 5> kBlockKeys = {"ASCII", "DeltaX", "LeftOffset",
                                                                "TopOffset", "Orientation"};

// The names of the bytes 0 to 32 in BEFORE and BEHIND lines.
inline constexpr std::array<std::string_view, 33> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP"};

inline constexpr std::size_t kMaxRaster = 16384;

// True when `text` from `at` begins with `word`, in any case.
bool StartsWithWord(std::string_view text, std::size_t at, std::string_view word);
bool EqualsWord(std::string_view text, std::string_view word);

std::size_t SkipBlanks(std::string_view text, std::size_t at);

// A decimal integer with optional sign, taken in 16 bits whatever its number of digits.
std::optional<std::int16_t> ParseInteger(std::string_view text, std::size_t& at);

// A real number of dots as quarter dots: empty when there is no number; `valid` false when
// four times the value is no whole number from -32767 to 32767.
struct QuarterDots {
  std::int16_t value = 0;
  bool valid = false;
};
std::optional<QuarterDots> ParseQuarterDots(std::string_view text, std::size_t& at);

}  // namespace q19::fontconv::text
