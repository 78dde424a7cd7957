// SPDX-License-Identifier: GPL-3.0-or-later
// gzip members (RFC 1952), through zlib: console fonts ship as .psf.gz.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace q19::font {

bool LooksLikeGzip(std::string_view bytes);

struct Gunzipped {
  std::optional<std::string> bytes;
  std::string error;
};

// Every member one after the other, as gzip -d gives them; a stream that would grow beyond
// `limit` bytes is refused rather than held.
Gunzipped Gunzip(std::string_view bytes, std::size_t limit);

std::string Gzip(std::string_view bytes);

}  // namespace q19::font
