// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/picture.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "q19font/shared_library.h"

namespace q19::font {

namespace {

// Labels in a 3 x 5 pixel hand of their own: a font's picture must not need the font's
// digits. One row of three bits per line, the high bit leftmost.
struct Mark {
  char c;
  // '1' is {2, 6, 2, 2, 7}, in bits 010, 110, 010, 010, 111: a stem with a flag at its left and a
  // foot.
  std::array<std::uint8_t, 5> rows;
};
// The blank must stay last, because MarkOf falls back to the last entry.
constexpr std::array<Mark, 19> kMarks = {{
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'U', {5, 5, 5, 5, 7}}, {'+', {0, 2, 7, 2, 0}}, {' ', {0, 0, 0, 0, 0}},
}};
// A step is the mark's width and one empty column between marks.
constexpr int kMarkWidth = 3, kMarkHeight = 5, kMarkStep = 4;

const Mark& MarkOf(char c) {
  for (const Mark& m : kMarks)
    if (m.c == c) return m;
  return kMarks.back();
}

// The digits are a minimum, filled with zeros: 0x41 in four digits is "0041", while 0x1F600 keeps
// its five. A 32-bit value has at most eight, which the buffer holds.
std::string Hex(std::uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(v));
  return text;
}

std::string CodeLabel(const Glyph& g) { return g.byPosition ? Hex(g.code, 2) : "U+" + Hex(g.code, 4); }

// Empty when the code is already a Unicode one, or when no single character is known. Of several
// characters only the first is shown.
std::string CharLabel(const Glyph& g) {
  if (!g.byPosition || g.unicode.singles.empty()) return {};
  return "U+" + Hex(g.unicode.singles[0], 4);
}

int LabelScale(int scale) { return scale >= 3 ? 2 : 1; }

// Pixels lie row by row, three bytes each, with no gap between rows. Fill does not clip, so
// callers must stay inside the canvas; DrawPicture takes its positions from the layout that also
// gave the canvas its size.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    Fill(0, 0, width, height, kPicturePage);
  }
  void Fill(int x, int y, int w, int h, std::uint32_t rgb) {
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) {
        std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(col)) * 3;
        p[0] = static_cast<std::uint8_t>(rgb >> 16);
        p[1] = static_cast<std::uint8_t>(rgb >> 8);
        p[2] = static_cast<std::uint8_t>(rgb);
      }
  }
  // Paints only the set bits and leaves the ground between them. The mask 4 >> col picks the bits
  // from left to right.
  void Text(int x, int y, const std::string& text, int scale, std::uint32_t rgb) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Mark& m = MarkOf(text[i]);
      for (int row = 0; row < kMarkHeight; ++row)
        for (int col = 0; col < kMarkWidth; ++col)
          if (m.rows[static_cast<std::size_t>(row)] & (4 >> col))
            Fill(x + (static_cast<int>(i) * kMarkStep + col) * scale, y + row * scale, scale, scale, rgb);
    }
  }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  int width_;
  std::vector<std::uint8_t> pixels_;
};

// Pictures beyond this are refused: a viewer could not show them either.
constexpr long kMaxPixels = 40L << 20;

}  // namespace

// A height of 16 gives 3 and a height of 8 gives 6. Cells taller than 48 would divide to 0 and are
// raised to 1; the inner max keeps a height of 0 from dividing by zero.
int DefaultScale(const Cell& cell) { return std::clamp(48 / std::max(cell.height, 1), 1, 8); }

PictureLayout LayOutPicture(const std::vector<const Glyph*>& glyphs, const Cell& cell, int scale) {
  PictureLayout l;
  l.scale = scale;
  l.columns = static_cast<int>(std::clamp<std::size_t>(glyphs.size(), 1, 16));
  // Rounds up, so 17 glyphs take two rows.
  l.rows = static_cast<int>((glyphs.size() + 15) / 16);
  const int ls = LabelScale(scale);
  std::size_t labelChars = 2;
  bool chars = false;
  for (const Glyph* g : glyphs) {
    labelChars = std::max({labelChars, CodeLabel(*g).size(), CharLabel(*g).size()});
    chars = chars || !CharLabel(*g).empty();
  }
  // One glyph with a character label gives every tile the second line, which keeps the rows of the
  // grid even.
  const int lines = chars ? 2 : 1;
  l.labelHeight = lines * (kMarkHeight + 2) * ls + 2;
  // A tile is as wide as the wider of cell and label. For an 8 x 16 cell at scale 3 the label
  // scale is 2, so "U+0041" needs 6 * 4 * 2 - 2 = 46 pixels against the cell's 24. The part taken
  // off is the empty column after the last mark.
  l.tileWidth = std::max(cell.width * scale, static_cast<int>(labelChars) * kMarkStep * ls - ls);
  l.tileHeight = l.labelHeight + cell.height * scale;
  l.width = PictureLayout::kPad + l.columns * (l.tileWidth + PictureLayout::kPad);
  l.height = PictureLayout::kPad + std::max(l.rows, 1) * (l.tileHeight + PictureLayout::kPad);
  return l;
}

Picture DrawPicture(const std::vector<const Glyph*>& glyphs, const Cell& cell, int scale) {
  const PictureLayout l = LayOutPicture(glyphs, cell, scale);
  // Tested before the canvas is made, so a refused picture never takes its memory.
  if (static_cast<long>(l.width) * l.height > kMaxPixels)
    return {{}, "a picture of " + std::to_string(glyphs.size()) + " glyphs is too large: choose fewer with --range"};
  Canvas canvas(l.width, l.height);
  const int ls = LabelScale(scale);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = *glyphs[i];
    const int x = l.CellX(i), y = l.CellY(i);
    canvas.Text(x, y - l.labelHeight, CodeLabel(g), ls, kPictureCode);
    canvas.Text(x, y - l.labelHeight + (kMarkHeight + 2) * ls, CharLabel(g), ls, kPictureChar);
    canvas.Fill(x, y, cell.width * scale, cell.height * scale, kPictureCell);
    // A glyph larger than the cell is cut at its right and bottom edges; a smaller one leaves the
    // cell's ground showing.
    for (int py = 0; py < std::min(g.height, cell.height); ++py)
      for (int px = 0; px < std::min(g.width, cell.width); ++px)
        if (g.Pixel(px, py)) canvas.Fill(x + px * scale, y + py * scale, scale, scale, kPictureInk);
  }
  // libpng is looked up at run time, so a missing library ends here with an error. It must stay in
  // scope for as long as write is called.
  SharedLibrary libpng("libpng16.so.16", "libpng16-16");
  decltype(&::png_image_write_to_memory) write = nullptr;
  if (!libpng.Bind(write, "png_image_write_to_memory")) return {{}, libpng.Error()};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(l.width);
  image.height = static_cast<png_uint_32>(l.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // The first call has no buffer and only finds the size, the second fills a string of that size.
  // The row stride of 0 tells libpng that the rows are packed, as Canvas keeps them.
  if (!write(&image, nullptr, &size, 0, canvas.Pixels().data(), 0, nullptr)) return {{}, image.message};
  std::string png(size, '\0');
  if (!write(&image, png.data(), &size, 0, canvas.Pixels().data(), 0, nullptr)) return {{}, image.message};
  png.resize(size);
  return {std::move(png), {}};
}

}  // namespace q19::font
