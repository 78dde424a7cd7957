// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON text built member by member: objects and arrays opened and closed in order, members
// kept in the order given. The tree and its text are nlohmann-json's; strings are UTF-8 as
// they stand, and a string that is not UTF-8 (a file name is bytes) has each byte outside a
// UTF-8 character written as \uDC80-\uDCFF, the code U+DC00 + the byte, so that it comes back:
// Python's os.fsencode(json.loads(text)["file"]) is the name's bytes again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace q19::q19prog {

class JsonWriter {
 public:
  JsonWriter& Open(std::string_view key = {});  // an object, as a member when `key` is given
  JsonWriter& OpenArray(std::string_view key = {});
  JsonWriter& Close();  // the object or array opened last
  JsonWriter& CloseArray();
  JsonWriter& Member(std::string_view key, std::string_view value);
  JsonWriter& Member(std::string_view key, const char* value) { return Member(key, std::string_view(value)); }
  JsonWriter& Member(std::string_view key, std::int64_t value);
  JsonWriter& Member(std::string_view key, std::uint64_t value);
  JsonWriter& Member(std::string_view key, double value);
  JsonWriter& Member(std::string_view key, bool value);
  JsonWriter& Null(std::string_view key);
  JsonWriter& Value(std::int64_t value);  // an array element
  JsonWriter& Value(std::string_view value);
  // The text of everything opened so far, on one line.
  std::string Text() const;

 private:
  nlohmann::ordered_json& Add(std::string_view key, nlohmann::ordered_json value);
  nlohmann::ordered_json String(std::string_view text);

  nlohmann::ordered_json root_;
  std::vector<nlohmann::ordered_json*> open_;  // the path to the innermost open object or array
  std::vector<std::string> raw_;               // strings that nlohmann cannot write as they are
};

// True when `text` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text);

// `text` as a JSON string, quotes included, in the form JsonWriter gives every string.
std::string JsonQuote(std::string_view text);

}  // namespace q19::q19prog
