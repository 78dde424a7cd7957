// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/font_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "fontconv/glyph.h"

namespace q19::fontconv {
namespace {

// Checks how a descriptor is computed from the glyph slots, how fields named by a file override
// it, and how the memory budget runs out. Glyph builds a blank record with a given box, NamedFile
// marks one field as present, and Value reads a field back. Some merge tests call MergeDescriptor
// repeatedly on one store, because the outcome depends on what an earlier merge saved; their steps
// cannot be reordered.
GlyphRecord Glyph(std::int16_t left, std::int16_t top, std::uint16_t width, std::uint16_t height,
                  std::uint8_t orientation = 0) {
  GlyphRecord r(kCharacterDescriptorSize + RowBytes(width) * height, 0);
  PutCharacterDescriptor(r, {orientation, left, top, width, height, static_cast<std::int16_t>(width * 4)});
  return r;
}

int Value(const FontDescriptor& d, Field f) {
  const FieldInfo& i = Info(f);
  // This one-byte field is read as signed, so 0xFF comes back as -1 and not 255.
  if (f == Field::Thickness) return static_cast<std::int8_t>(d.bytes[i.offset]);
  return i.wide ? d.S16(i.offset) : d.bytes[i.offset];
}

TEST(ComputeDescriptor, EmptyStoreHoldsOnlyTheReferencePoint) {
  FontStore store;
  const FontDescriptor d = ComputeDescriptor(store);
  EXPECT_EQ(d.U16(kDescriptorSizeOffset), 26);
  // With no glyph to move them, both extremes stay 0, and 0 - 0 + 1 gives a cell side of 1.
  EXPECT_EQ(Value(d, Field::CellWidth), 1);
  EXPECT_EQ(Value(d, Field::CellHeight), 1);
  EXPECT_EQ(Value(d, Field::BaselinePos), 0);
  EXPECT_EQ(Value(d, Field::Height), 4);
  EXPECT_EQ(Value(d, Field::FontType), 0);
  EXPECT_EQ(Value(d, Field::Spacing), 1);
  EXPECT_EQ(Value(d, Field::SymbolSet), 277);
  EXPECT_EQ(Value(d, Field::Pitch), 120);
  EXPECT_EQ(Value(d, Field::Orientation), 0);
}

TEST(ComputeDescriptor, SingleGlyphLeftOfTheReferencePoint) {
  FontStore store;
  // The right edge is -2 + 10 - 1 = 7, so the width is 7 + 2 + 1 = 10. The top row is 11 and the
  // bottom 12 - 16 = -4, so the height is 11 + 4 + 1 = 16, and Height is four times that.
  store.slots[65] = Glyph(-2, 12, 10, 16);
  const FontDescriptor d = ComputeDescriptor(store);
  EXPECT_EQ(Value(d, Field::CellWidth), 10);
  EXPECT_EQ(Value(d, Field::CellHeight), 16);
  EXPECT_EQ(Value(d, Field::BaselinePos), 11);
  EXPECT_EQ(Value(d, Field::Height), 64);
}

TEST(ComputeDescriptor, FontTypeFollowsTheCodesHeld) {
  // The codes sit at the range edges: 127 still gives 0, 159 still gives 2 and 160 gives 1. The
  // pair 128 and 200 shows that the lower range wins when both are held.
  const std::pair<std::vector<int>, int> cases[] = {
      {{0, 65, 127}, 0}, {{160}, 1}, {{65, 255}, 1}, {{128, 200}, 2}, {{159}, 2}};
  for (const auto& [codes, type] : cases) {
    FontStore store;
    for (int code : codes) store.slots[static_cast<std::size_t>(code)] = Glyph(0, 8, 8, 8);
    EXPECT_EQ(Value(ComputeDescriptor(store), Field::FontType), type) << codes.front();
  }
}

TEST(ComputeDescriptor, OrientationByMajorityWithTieUpright) {
  FontStore store;
  store.slots[1] = Glyph(0, 8, 8, 8, 1);
  store.slots[2] = Glyph(0, 8, 8, 8, 0);
  EXPECT_EQ(Value(ComputeDescriptor(store), Field::Orientation), 0);
  store.slots[3] = Glyph(0, 8, 8, 8, 1);
  EXPECT_EQ(Value(ComputeDescriptor(store), Field::Orientation), 1);
}

TEST(ComputeDescriptor, SumsWrapAt16Bits) {
  FontStore store;
  store.slots[1] = Glyph(32767, 8, 2, 8);  // right edge 32768 wraps below zero
  const FontDescriptor d = ComputeDescriptor(store);
  // The wrapped edge is -32768, which loses to the starting 0, so the width is 0 - 0 + 1.
  EXPECT_EQ(Value(d, Field::CellWidth), 1);
  store.slots[2] = Glyph(0, -32768, 0, 8);  // top - 1 wraps to 32767
  EXPECT_EQ(Value(ComputeDescriptor(store), Field::BaselinePos), 32767);
}

FileDescriptor NamedFile(Field f, std::uint16_t value, ByteString before = {}) {
  FileDescriptor file;
  // Writes two bytes, so `f` must be a wide field: for an 8-bit one the high byte would land at
  // its offset and the low byte in the next.
  file.descriptor.SetU16(Info(f).offset, value);
  file.present[static_cast<std::size_t>(f)] = true;
  file.before = std::move(before);
  file.beforePresent = !file.before.empty();
  return file;
}

TEST(MergeDescriptor, NamedFieldsWinAndTheRestIsComputed) {
  FontStore store;
  store.slots[65] = Glyph(0, 16, 8, 16);
  store.file = NamedFile(Field::CellHeight, 20, {27, 'E'});
  MergeDescriptor(store, false);
  // The file's 20 replaces the computed 16 in this field alone; width and baseline still come from
  // the glyph.
  EXPECT_EQ(Value(store.output.descriptor, Field::CellHeight), 20);
  EXPECT_EQ(Value(store.output.descriptor, Field::CellWidth), 8);
  EXPECT_EQ(Value(store.output.descriptor, Field::BaselinePos), 15);
  EXPECT_EQ(store.output.before, (ByteString{27, 'E'}));
  EXPECT_TRUE(store.output.behind.empty());

  // A file read under I leaves the saved descriptor in charge.
  store.file = FileDescriptor{};
  MergeDescriptor(store, true);
  EXPECT_EQ(Value(store.output.descriptor, Field::CellHeight), 20);
  EXPECT_EQ(store.output.before, (ByteString{27, 'E'}));

  // A file that names nothing, read without I: all computed again, strings empty.
  MergeDescriptor(store, false);
  EXPECT_EQ(Value(store.output.descriptor, Field::CellHeight), 16);
  EXPECT_TRUE(store.output.before.empty());
}

TEST(MergeDescriptor, UnderIBeforeAnySavedDescriptorEverythingIsComputed) {
  FontStore store;
  store.file = NamedFile(Field::Pitch, 99, {1});
  // Nothing was saved before and this call saves nothing, so the file's Pitch of 99 has no effect
  // and the computed 120 stands.
  MergeDescriptor(store, true);
  EXPECT_FALSE(store.active.has_value());
  EXPECT_EQ(store.output.descriptor, ComputeDescriptor(store));
  EXPECT_TRUE(store.output.before.empty());
}

TEST(MergeDescriptor, APresentEmptyStringIsTakenOver) {
  FontStore store;
  store.file = NamedFile(Field::Pitch, 99, {1, 2});
  MergeDescriptor(store, false);
  store.file = NamedFile(Field::Pitch, 98);
  // NamedFile sets this flag just for a string with bytes in it, so the test has to set it by
  // hand.
  store.file.beforePresent = true;  // named, but empty
  MergeDescriptor(store, false);
  EXPECT_TRUE(store.output.before.empty());
  EXPECT_EQ(Value(store.output.descriptor, Field::Pitch), 98);
}

TEST(FontStore, AllocationFailsOnceTheMemoryIsUsedUp) {
  FontStore store;
  store.LimitMemory(40);
  // This leaves 8 of the 40 bytes. The second request for 32 is refused without being charged, so
  // the last one fits exactly.
  EXPECT_TRUE(store.Allocate(32).has_value());
  EXPECT_FALSE(store.Allocate(32).has_value());
  EXPECT_TRUE(store.Allocate(8).has_value());
}

}  // namespace
}  // namespace q19::fontconv
