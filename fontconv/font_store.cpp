// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/font_store.h"

#include <algorithm>
#include <new>

#include "fontconv/glyph.h"

namespace q19::fontconv {

// Hands out zeroed glyph memory and builds the descriptor that goes with the store's 256 slots.
// ComputeDescriptor derives the cell and baseline from the glyphs' combined box; MergeDescriptor
// starts from that result and overwrites the fields that the active file descriptor marks as
// present. A merge works from what the slots hold at that moment, so it belongs after the glyphs
// are filled in.
std::optional<GlyphRecord> FontStore::Allocate(std::size_t length) {
  if (budget_) {
    // A request equal to the budget still passes. A refused one takes nothing from it, so a
    // smaller request can succeed later.
    if (length > *budget_) return std::nullopt;
    *budget_ -= length;
  }
  try {
    return GlyphRecord(length, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

namespace {

std::int16_t S16(int value) { return static_cast<std::int16_t>(value); }

bool AnyGlyph(const FontStore& store, int first, int last) {
  for (int code = first; code <= last; ++code)
    if (store.slots[static_cast<std::size_t>(code)]) return true;
  return false;
}

}  // namespace

// All sums wrap at 16 bits, as the descriptor's fields do.
FontDescriptor ComputeDescriptor(const FontStore& store) {
  FontDescriptor d;
  d.SetU16(kDescriptorSizeOffset, kFontDescriptorSize);
  std::int16_t leastLeft = 0, greatestRight = 0, greatestTop = 0, leastBottom = 0;
  int upright = 0, turned = 0;
  for (const auto& slot : store.slots) {
    // The fields read below reach up to byte 13, so a record shorter than its descriptor is passed
    // over like an empty slot.
    if (!slot || slot->size() < kCharacterDescriptorSize) continue;
    const GlyphRecord& r = *slot;
    const std::int16_t left = GlyphS16(r, glyph::kLeftOffset);
    const std::int16_t top = GlyphS16(r, glyph::kTopOffset);
    const std::int16_t width = GlyphS16(r, glyph::kWidth);
    const std::int16_t height = GlyphS16(r, glyph::kHeight);
    leastLeft = std::min(leastLeft, left);
    greatestRight = std::max(greatestRight, S16(left + width - 1));
    greatestTop = std::max(greatestTop, S16(top - 1));
    leastBottom = std::min(leastBottom, S16(top - height));
    (r[glyph::kOrientation] == 0 ? upright : turned)++;
  }
  const auto set8 = [&d](Field f, int v) { d.bytes[Info(f).offset] = static_cast<std::uint8_t>(v); };
  const auto set16 = [&d](Field f, int v) { d.SetU16(Info(f).offset, static_cast<std::uint16_t>(v)); };

  // Codes 128 to 159 are asked first: one glyph there gives 2, whatever 160 to 255 hold.
  set8(Field::FontType, AnyGlyph(store, 128, 159) ? 2 : AnyGlyph(store, 160, 255) ? 1 : 0);
  set8(Field::Orientation, turned > upright ? 1 : 0);
  set8(Field::Spacing, 1);
  set8(Field::Style, 0);
  set8(Field::Thickness, 0);
  set8(Field::Typeface, 0);
  set16(Field::SymbolSet, 277);
  set16(Field::Pitch, 120);
  // The extremes start at 0, so the cell reaches the reference point. A lone glyph with left 3,
  // top 12, width 8 and height 8 has its right edge at 10 and its bottom at 4: the cell becomes 11
  // wide and 12 high.
  const std::int16_t cellHeight = S16(greatestTop - leastBottom + 1);
  set16(Field::CellWidth, S16(greatestRight - leastLeft + 1));
  set16(Field::CellHeight, cellHeight);
  set16(Field::BaselinePos, greatestTop);
  set16(Field::Height, S16(cellHeight * 4));
  return d;
}

void MergeDescriptor(FontStore& store, bool ignoreFile) {
  if (!ignoreFile) store.active = store.file;
  store.output.descriptor = ComputeDescriptor(store);
  // Cleared first, so that strings from an earlier merge do not survive when the active descriptor
  // names none.
  store.output.before.clear();
  store.output.behind.clear();
  if (!store.active) return;
  const FileDescriptor& active = *store.active;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (!active.present[i]) continue;
    const FieldInfo& f = kFields[i];
    store.output.descriptor.bytes[f.offset] = active.descriptor.bytes[f.offset];
    if (f.wide) store.output.descriptor.bytes[f.offset + 1u] = active.descriptor.bytes[f.offset + 1u];
  }
  if (active.beforePresent) store.output.before = active.before;
  if (active.behindPresent) store.output.behind = active.behind;
}

}  // namespace q19::fontconv
