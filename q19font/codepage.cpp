// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/codepage.h"

#include <iconv.h>

#include <algorithm>

#include "charset/cp866.h"

namespace q19::font {

namespace {

// An iconv descriptor that closes itself.
class Converter {
 public:
  // iconv_open reports failure as (iconv_t)-1, not as null, so Ok() must be asked before Convert.
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  ~Converter() {
    if (Ok()) iconv_close(cd_);
  }
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // One byte to one character, or 0 when the page has none for it.
  char32_t Convert(unsigned char byte) {
    // Resets the shift state, so that no byte's result depends on the bytes tried before it.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inAt = in;
    char* outAt = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Success means no error, the byte consumed and exactly one UTF-32 unit of four bytes written;
    // a lead byte of a multi-byte charset fails here.
    if (iconv(cd_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
      return 0;
    // Joined byte by byte as little-endian, whatever the host's order. The cast keeps the shift by
    // 24 out of an int's sign bit.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<unsigned>(out[3]) << 24);
  }

 private:
  iconv_t cd_;
};

// Changes ASCII letters only, independent of the locale.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

std::optional<CodePage> CodePage::Open(std::string_view name, Controls controls) {
  CodePage page = Deferred(name);
  // Must come before Load, which converts once and keeps the result.
  page.controls_ = controls;
  if (!page.Load()) return std::nullopt;
  return page;
}

CodePage CodePage::Deferred(std::string_view name) {
  CodePage page;
  page.name_ = std::string(name);
  return page;
}

bool CodePage::Load() const {
  // A failed load leaves `byChar_` empty, so later calls answer false again without another try.
  if (loaded_) return !byChar_.empty();
  loaded_ = true;
  if (name_.empty()) return false;
  const std::string upper = Upper(name_);
  Converter converter("UTF-32LE", upper.c_str());
  if (!converter.Ok()) return false;
  std::size_t known = 0;
  for (unsigned code = 0; code < 256; ++code) {
    char32_t c = converter.Convert(static_cast<unsigned char>(code));
    // Tests the converted character, not the code; NUL is left at 0.
    if (controls_ == Controls::kPcGlyphs && (c == 0x7F || (c >= 0x01 && c < 0x20))) c = charset::ToUnicode(static_cast<std::uint8_t>(c));
    if (c >= 0x80 && c < 0xA0) c = 0;
    chars_[code] = c;
    known += c != 0;
  }
  // A charset of no single-byte characters (UCS-2, EBCDIC's stateful forms) is no code page.
  if (known < 96) {
    // The few characters found must go too, or CharOf and UpperHalf would still report them.
    chars_.fill(0);
    return false;
  }
  for (unsigned code = 0; code < 256; ++code)
    if (chars_[code] != 0) byChar_.emplace_back(chars_[code], code);
  // Pairs were added in code order and the sort is stable, so of several codes for one character
  // the lowest stays first, where CodeOf's lower_bound lands.
  std::stable_sort(byChar_.begin(), byChar_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return true;
}

bool CodePage::UpperHalf() const {
  Load();
  // Load's answer can be ignored: a failed page is all zeros and gives false.
  return std::any_of(chars_.begin() + 0x80, chars_.end(), [](char32_t c) { return c != 0; });
}

std::optional<unsigned> CodePage::CodeOf(char32_t c) const {
  Load();
  const auto at = std::lower_bound(byChar_.begin(), byChar_.end(), c,
                                   [](const auto& entry, char32_t key) { return entry.first < key; });
  if (at == byChar_.end() || at->first != c) return std::nullopt;
  return at->second;
}

std::string RegistryCharset(std::string_view registry, std::string_view encoding) {
  const std::string r = Upper(registry), e = Upper(encoding);
  if (r == "ISO8859") return "ISO-8859-" + e;
  if (r == "KOI8") return "KOI8-" + e;
  // Takes the number with or without its prefix: "cp1251" gives CP1251 and "437" gives CP437.
  if (r == "MICROSOFT" || r == "IBM") return e.starts_with("CP") ? e : "CP" + e;
  if (r == "ISO646.1991" || r == "ASCII") return "ASCII";
  if (r.empty() || r == "ISO10646" || r == "FONTSPECIFIC" || r == "ADOBE") return {};
  // A registry without a rule above is passed on as a guess at the name; only opening the page
  // shows whether iconv knows it.
  return e.empty() ? r : r + "-" + e;
}

}  // namespace q19::font
