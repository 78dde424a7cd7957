// SPDX-License-Identifier: GPL-3.0-or-later
// A JSON text built member by member: objects and arrays opened and closed in order,
// strings escaped, numbers as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  const std::string& text() const { return text_; }

 private:
  void Key(std::string_view key);
  void Separate();
  static void Quote(std::string& out, std::string_view text);

  std::string text_;
  bool first_ = true;  // nothing written yet in the innermost object or array
};

}  // namespace q19::q19prog
