// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include "q19font/test_support.h"

namespace q19::font {
namespace {

// Checks DrawPicture from the outside: Decode turns the PNG back into packed RGB through libpng,
// and the first test compares its pixels with the glyphs' bits at the places LayOutPicture gives.
// The second test asks for a picture past the size limit and expects an error and no PNG bytes.
struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

Decoded Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  // Set before PNG_IMAGE_SIZE, which computes the buffer from the format: three bytes a pixel
  // here.
  image.format = PNG_FORMAT_RGB;
  Decoded d{static_cast<int>(image.width), static_cast<int>(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  // A row stride of 0 means rows without padding, which At relies on.
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) << image.message;
  return d;
}

TEST(DrawPicture, EveryPixelOfEveryGlyphAtItsScale) {
  // 20 glyphs of 5 x 7, each unlike the others, at scales 1 and 3: two rows of the grid.
  std::vector<Glyph> glyphs;
  for (std::uint32_t code = 0; code < 20; ++code) {
    Glyph g{code, {std::u32string(1, static_cast<char32_t>(0x410 + code)), {}}, true, 5, 7, {}};
    // The shift puts five pixels in the high bits, where a row starts. Code 1, y 2: 37 + 22 = 59,
    // shifted and cut to a byte 0xD8, the pixels 11011.
    for (int y = 0; y < 7; ++y) g.rows.push_back(static_cast<std::uint8_t>((code * 37 + static_cast<unsigned>(y) * 11) << 3));
    glyphs.push_back(std::move(g));
  }
  std::vector<const Glyph*> shown;
  for (const Glyph& g : glyphs) shown.push_back(&g);
  const Cell cell{5, 7, 6};
  for (const int scale : {1, 3}) {
    const Picture picture = DrawPicture(shown, cell, scale);
    ASSERT_EQ(picture.error, "");
    const Decoded d = Decode(picture.png);
    const PictureLayout l = LayOutPicture(shown, cell, scale);
    ASSERT_EQ(d.width, l.width);
    ASSERT_EQ(d.height, l.height);
    EXPECT_EQ(l.columns, 16);
    EXPECT_EQ(l.rows, 2);
    // Integer division maps a block of screen pixels to one glyph pixel: at scale 3, x 6 to 8 are
    // glyph column 2.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      for (int y = 0; y < cell.height * scale; ++y)
        for (int x = 0; x < cell.width * scale; ++x)
          ASSERT_EQ(d.At(l.CellX(i) + x, l.CellY(i) + y), glyphs[i].Pixel(x / scale, y / scale) ? kPictureInk : kPictureCell)
              << "glyph " << i << " at " << x << "," << y << " scale " << scale;
    // The labels above each cell: its code and its character, in their colours.
    bool code = false, character = false;
    for (int y = l.CellY(0) - l.labelHeight; y < l.CellY(0); ++y)
      for (int x = l.CellX(0); x < l.CellX(0) + l.tileWidth; ++x) {
        code = code || d.At(x, y) == kPictureCode;
        character = character || d.At(x, y) == kPictureChar;
      }
    EXPECT_TRUE(code && character);
  }
}

TEST(DrawPicture, TooLargeAPictureIsRefused) {
  Glyph g{0, {}, true, 256, 256, std::vector<std::uint8_t>(32 * 256)};
  // One glyph pointed at 4096 times: at 1024 x 1024 pixels apiece, over four thousand million
  // pixels from 8 KiB of bitmap.
  const std::vector<const Glyph*> many(4096, &g);
  const Picture picture = DrawPicture(many, Cell{256, 256, 200}, 4);
  EXPECT_EQ(picture.png, "");
  EXPECT_EQ(picture.error, "a picture of 4096 glyphs is too large: choose fewer with --range");
}

}  // namespace
}  // namespace q19::font
