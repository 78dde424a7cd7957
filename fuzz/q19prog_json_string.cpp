// SPDX-License-Identifier: GPL-3.0-or-later
// q19prog's JSON strings: any bytes (a file name is bytes). The oracle is a round trip: the
// string's text, its escapes undone (\uDC80-\uDCFF as the byte), is the bytes again, and a
// UTF-8 string is read back by nlohmann as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "q19prog/json_writer.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  __builtin_trap();
}

// The string between the quotes of `text` with its escapes undone.
std::string Unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') __builtin_trap();
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();  // never raw
    if (c != '\\') {
      out += c;
      continue;
    }
    const char e = text[++i];
    switch (e) {
      case '"': case '\\': out += e; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        int code = 0;
        for (int k = 0; k < 4; ++k) code = code * 16 + HexDigit(text[++i]);
        if (code >= 0xDC80 && code <= 0xDCFF) {
          out += static_cast<char>(code - 0xDC00);
        } else if (code < 0x20) {
          out += static_cast<char>(code);
        } else {
          __builtin_trap();  // nothing else is escaped
        }
        break;
      }
      default: __builtin_trap();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::q19prog;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  JsonWriter json;
  json.Open().Member("file", bytes).Close();
  const std::string text = json.Text();
  const std::string prefix = "{\"file\":";
  if (text.compare(0, prefix.size(), prefix) != 0 || text.back() != '}') __builtin_trap();
  const std::string quoted = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  if (quoted != JsonQuote(bytes) || Unquote(quoted) != bytes) __builtin_trap();
  if (IsUtf8(bytes) && nlohmann::json::parse(text)["file"].get<std::string>() != bytes) __builtin_trap();
  return 0;
}
