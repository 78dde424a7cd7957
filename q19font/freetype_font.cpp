// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <climits>
#include <cstring>

#include "q19font/ascii_case.h"
#include "q19font/codepage.h"
#include "q19font/shared_library.h"

namespace q19::font {

// FreeType's functions, from the library opened at the first PCF or outline font.
struct FreeTypeFunctions {
  SharedLibrary library{"libfreetype.so.6", "libfreetype6"};
  // decltype takes the signatures from FreeType's own header without calling or linking the
  // functions, so the program starts without the library installed.
  decltype(&::FT_Init_FreeType) Init = nullptr;
  decltype(&::FT_Done_FreeType) DoneFreeType = nullptr;
  decltype(&::FT_New_Memory_Face) NewMemoryFace = nullptr;
  decltype(&::FT_Done_Face) DoneFace = nullptr;
  decltype(&::FT_Select_Charmap) SelectCharmap = nullptr;
  decltype(&::FT_Set_Charmap) SetCharmap = nullptr;
  decltype(&::FT_Get_BDF_Charset_ID) GetBdfCharsetId = nullptr;
  decltype(&::FT_Set_Pixel_Sizes) SetPixelSizes = nullptr;
  decltype(&::FT_Select_Size) SelectSize = nullptr;
  decltype(&::FT_Get_First_Char) GetFirstChar = nullptr;
  decltype(&::FT_Get_Next_Char) GetNextChar = nullptr;
  decltype(&::FT_Load_Glyph) LoadGlyph = nullptr;
  decltype(&::FT_Error_String) ErrorString = nullptr;

  // Empty when every function is there, else why not.
  std::string Bind() {
    // The chain stops at the first function that cannot be bound and leaves the later pointers
    // null, so nothing may be called through them after a failure.
    const bool all = library.Bind(Init, "FT_Init_FreeType") && library.Bind(DoneFreeType, "FT_Done_FreeType") &&
                     library.Bind(NewMemoryFace, "FT_New_Memory_Face") && library.Bind(DoneFace, "FT_Done_Face") &&
                     library.Bind(SelectCharmap, "FT_Select_Charmap") && library.Bind(SetCharmap, "FT_Set_Charmap") &&
                     library.Bind(GetBdfCharsetId, "FT_Get_BDF_Charset_ID") &&
                     library.Bind(SetPixelSizes, "FT_Set_Pixel_Sizes") && library.Bind(SelectSize, "FT_Select_Size") &&
                     library.Bind(GetFirstChar, "FT_Get_First_Char") && library.Bind(GetNextChar, "FT_Get_Next_Char") &&
                     library.Bind(LoadGlyph, "FT_Load_Glyph") && library.Bind(ErrorString, "FT_Error_String");
    return all ? std::string() : library.Error();
  }
};

struct FreeTypeFont::Impl {
  FreeTypeFunctions ft;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Cell cell;
  int left = 0;  // PCF: the bounding box's left edge from the origin
  std::string registry, encoding;

  ~Impl() {
    // The face goes before the library that made it. Both are null when Open stopped early, and
    // then no function pointer is used, bound or not.
    if (face) ft.DoneFace(face);
    if (library) ft.DoneFreeType(library);
  }
  std::string Error(FT_Error error) const {
    // FreeType built without its error texts returns null here, so the number stands in.
    const char* text = ft.ErrorString(error);
    return text ? AsciiLower(text) : "FreeType error " + std::to_string(error);
  }
};

bool LooksLikeFreeTypeFont(std::string_view b) {
  // The lengths are given because of the zero bytes: without one, "\0\1\0\0" would be an empty
  // prefix, which every file begins with.
  return b.starts_with(std::string_view("\1fcp", 4)) || b.starts_with(std::string_view("\0\1\0\0", 4)) ||
         b.starts_with("true") || b.starts_with("OTTO") || b.starts_with("ttcf");
}

FreeTypeFont::FreeTypeFont() : impl_(std::make_unique<Impl>()) {}
FreeTypeFont::~FreeTypeFont() = default;

std::string FreeTypeFont::Open(std::string_view bytes, std::optional<Cell> size) {
  Impl& m = *impl_;
  if (std::string error = m.ft.Bind(); !error.empty()) return error;
  if (FT_Error e = m.ft.Init(&m.library)) return m.Error(e);
  if (bytes.size() > LONG_MAX) return "too large a font";
  if (FT_Error e = m.ft.NewMemoryFace(m.library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                      static_cast<FT_Long>(bytes.size()), 0, &m.face))
    return "not a font FreeType reads (" + m.Error(e) + ")";
  FT_Face f = m.face;
  if (f->num_charmaps == 0) return "a font of no character codes";
  // Without a Unicode charmap, as in a PCF of some national set, the first one serves; the check
  // above makes sure that it exists.
  if (m.ft.SelectCharmap(f, FT_ENCODING_UNICODE) != 0) m.ft.SetCharmap(f, f->charmaps[0]);
  const char* encoding = nullptr;
  const char* registry = nullptr;
  // Fonts without these properties give an error, which leaves both strings empty. The texts
  // belong to the face, so they are copied.
  if (m.ft.GetBdfCharsetId(f, &encoding, &registry) == 0) {
    m.registry = registry ? registry : "";
    m.encoding = encoding ? encoding : "";
  }
  if (FT_IS_SCALABLE(f)) {
    const Cell c = size.value_or(Cell{8, 16, 12});
    const long ascender = f->ascender, descender = f->descender;  // font units
    const long span = ascender - descender;
    if (span <= 0 || f->units_per_EM == 0) return "an outline font of no height";
    // The size is chosen so that ascender to descender fills the cell's height, not the em. With
    // ascender 1900, descender -500, 2048 units to the em and height 16, it is 16 * 2048 / 2400 =
    // 13 pixels, rounded down; at least 1, as a size of 0 asks for nothing usable.
    const long ppem = std::max(1L, static_cast<long>(c.height) * f->units_per_EM / span);
    if (FT_Error e = m.ft.SetPixelSizes(f, 0, static_cast<FT_UInt>(ppem))) return m.Error(e);
    // The ascender's share of the height, rounded to nearest: (1900 * 16 + 1200) / 2400 = 13 rows
    // above the baseline and 3 below.
    m.cell = {c.width, c.height, static_cast<int>((ascender * c.height + span / 2) / span)};
    return {};
  }
  if (f->num_fixed_sizes < 1) return "a bitmap font of no size";
  if (FT_Error e = m.ft.SelectSize(f, 0)) return m.Error(e);
  // The bounding box of every glyph, as the BDF form's FONTBOUNDINGBOX.
  int xMin = INT_MAX, xMax = INT_MIN, yMin = INT_MAX, yMax = INT_MIN;
  FT_UInt index = 0;
  // Index 0 ends the walk, not code 0, which can be a real character.
  for (FT_ULong code = m.ft.GetFirstChar(f, &index); index != 0; code = m.ft.GetNextChar(f, code, &index)) {
    if (m.ft.LoadGlyph(f, index, FT_LOAD_DEFAULT) != 0) continue;
    const FT_Glyph_Metrics& gm = f->glyph->metrics;
    // Metrics are in 64ths of a pixel, and y grows upwards from the baseline: a bearing of -64 is
    // one pixel left of the origin.
    const int x = static_cast<int>(gm.horiBearingX >> 6), top = static_cast<int>(gm.horiBearingY >> 6);
    xMin = std::min(xMin, x);
    xMax = std::max(xMax, x + static_cast<int>(gm.width >> 6));
    yMax = std::max(yMax, top);
    yMin = std::min(yMin, top - static_cast<int>(gm.height >> 6));
  }
  // If no glyph loaded, the extremes still hold their starting values; the comparisons come first
  // so that the subtractions are never made on those, which would overflow.
  if (xMin >= xMax || yMin >= yMax || xMax - xMin > 256 || yMax - yMin > 256) return "a bitmap font of no glyph";
  // A box from x -1 to 7 and y -4 to 12 gives a cell of 8 x 16 with ascent 12 and `left` -1.
  m.cell = {xMax - xMin, yMax - yMin, yMax};
  m.left = xMin;
  return {};
}

// Reads the face, so it may be called only after Open has succeeded, as may Name and ForEachGlyph.
bool FreeTypeFont::Outline() const { return FT_IS_SCALABLE(impl_->face); }

std::string FreeTypeFont::Name() const {
  const FT_Face f = impl_->face;
  std::string name = f->family_name ? f->family_name : "";
  if (f->style_name && std::strcmp(f->style_name, "Regular") != 0) name += std::string(" ") + f->style_name;
  return name;
}

std::string FreeTypeFont::Registry() const {
  return impl_->registry + (impl_->encoding.empty() ? "" : "-" + impl_->encoding);
}

bool FreeTypeFont::Unicode() const {
  // A registry named by the font outranks the charmap FreeType chose; the charmap decides only
  // when there is none.
  if (!impl_->registry.empty()) return AsciiLower(impl_->registry) == "iso10646";
  return impl_->face->charmap && impl_->face->charmap->encoding == FT_ENCODING_UNICODE;
}

std::string FreeTypeFont::Charset() const { return RegistryCharset(impl_->registry, impl_->encoding); }

Cell FreeTypeFont::CellOf() const { return impl_->cell; }

std::string FreeTypeFont::ForEachGlyph(std::vector<std::uint8_t>& raster, const GlyphFunction& glyph) {
  Impl& m = *impl_;
  const FT_Face f = m.face;
  const Cell& cell = m.cell;
  const std::size_t rowBytes = (static_cast<std::size_t>(cell.width) + 7) / 8;
  // One buffer serves all glyphs and is cleared for each, so the callback must copy what it wants
  // to keep.
  raster.assign(rowBytes * static_cast<std::size_t>(cell.height), 0);
  const bool outline = Outline();
  FT_UInt index = 0;
  for (FT_ULong code = m.ft.GetFirstChar(f, &index); index != 0; code = m.ft.GetNextChar(f, code, &index)) {
    // FT_ULong has 64 bits on some systems, while the callback takes 32.
    if (code > 0xFFFFFFFFu) continue;
    if (m.ft.LoadGlyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_GlyphSlot slot = f->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    std::fill(raster.begin(), raster.end(), 0);
    // An outline glyph is centred on its advance; a bitmap glyph sits where its box says.
    const int advance = static_cast<int>(slot->advance.x >> 6);
    // In a cell 8 wide, an outline glyph of advance 6 starts at (8 - 6) / 2 = 1 plus its own
    // bearing. For a bitmap glyph, subtracting the box's left edge puts the leftmost ink of the
    // font in column 0.
    const int left = outline ? (cell.width - advance) / 2 + slot->bitmap_left : slot->bitmap_left - m.left;
    // bitmap_top counts rows up from the baseline: with ascent 12, a glyph reaching 9 rows up
    // starts at row 3.
    const int top = cell.ascent - slot->bitmap_top;
    bool cut = false;
    for (unsigned y = 0; y < bitmap.rows; ++y)
      for (unsigned x = 0; x < bitmap.width; ++x) {
        // The pitch is signed and may be more than the packed width, so rows are stepped by it, in
        // signed arithmetic.
        const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] & (0x80u >> (x % 8))) != 0
                                                                 : row[x] >= 128;
        if (!ink) continue;
        const int cx = left + static_cast<int>(x), cy = top + static_cast<int>(y);
        if (cx < 0 || cy < 0 || cx >= cell.width || cy >= cell.height) {
          // Ink outside is dropped but the rest of the glyph is still drawn; the callback learns
          // of the loss.
          cut = true;
          continue;
        }
        // With 2 bytes to a row, column 10 of row 3 is byte 3 * 2 + 1 = 7, bit 0x20.
        raster[static_cast<std::size_t>(cy) * rowBytes + static_cast<std::size_t>(cx) / 8] |=
            static_cast<std::uint8_t>(0x80u >> (cx % 8));
      }
    // Glyphs without ink, such as a space, are reported too, with an empty raster.
    if (std::string error = glyph(static_cast<std::uint32_t>(code), cut); !error.empty()) return error;
  }
  return {};
}

}  // namespace q19::font
