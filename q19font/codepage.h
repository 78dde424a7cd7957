// SPDX-License-Identifier: GPL-3.0-or-later
// A single-byte code page's characters, taken from the C library's converters (iconv), not
// from tables of our own: cp866 (the converter's fonts), cp437, cp850, koi8-r, iso8859-N, ...
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace q19::font {

class CodePage {
 public:
  // What the controls 0x01-0x1F and 0x7F stand for: the PC's glyphs (a console font draws
  // them), or the controls themselves, as in an X11 font's registry, whose glyphs there are
  // the font's own (the terminal's line drawing in xfonts' misc fonts), not the PC's.
  enum class Controls { kPcGlyphs, kAsControls };
  // The page iconv knows by `name` ("cp866", "KOI8-R", "iso8859-5", "ISO-8859-1", ...), or
  // none. 0x00 and the C1 controls stand for no character.
  static std::optional<CodePage> Open(std::string_view name, Controls controls = Controls::kPcGlyphs);
  // A page of a name already known good (Open took it), converted only when first asked: a
  // conversion that needs no code page spends nothing on the C library's converters.
  static CodePage Deferred(std::string_view name);

  const std::string& Name() const { return name_; }
  // Whether codes 0x80 to 0xFF hold characters: false for ASCII and for a multi-byte
  // charset such as UTF-8, whose single bytes there stand for nothing.
  bool UpperHalf() const;
  // The character of a code, or 0 when it has none.
  char32_t CharOf(unsigned code) const {
    Load();
    return code < 256 ? chars_[code] : 0;
  }
  // The code of a character, the lowest one when several share it.
  std::optional<unsigned> CodeOf(char32_t c) const;

 private:
  // Converts the page's 256 codes; false when iconv knows no such page.
  bool Load() const;

  std::string name_;
  Controls controls_ = Controls::kPcGlyphs;
  mutable bool loaded_ = false;
  mutable std::array<char32_t, 256> chars_{};
  mutable std::vector<std::pair<char32_t, unsigned>> byChar_;  // sorted
};

// The iconv name of a BDF or PCF font's CHARSET_REGISTRY and CHARSET_ENCODING ("ISO8859" "1"
// is ISO-8859-1, "KOI8" "R" is KOI8-R, "microsoft" "cp1251" is CP1251), or empty when the
// pair names none that a single-byte page could hold.
std::string RegistryCharset(std::string_view registry, std::string_view encoding);

}  // namespace q19::font
