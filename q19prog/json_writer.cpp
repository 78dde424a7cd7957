// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/json_writer.h"

#include <cstdio>

namespace q19::q19prog {

void JsonWriter::Separate() {
  if (!first_) text_ += ',';
  first_ = false;
}

void JsonWriter::Key(std::string_view key) {
  Separate();
  if (!key.empty()) {
    Quote(text_, key);
    text_ += ':';
  }
}

void JsonWriter::Quote(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7F) {
      // Names come from the command line in any encoding: anything outside ASCII goes as
      // \u00XX of its byte, so that the text stays valid JSON whatever the bytes.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

JsonWriter& JsonWriter::Open(std::string_view key) {
  Key(key);
  text_ += '{';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::OpenArray(std::string_view key) {
  Key(key);
  text_ += '[';
  first_ = true;
  return *this;
}

JsonWriter& JsonWriter::Close() {
  text_ += '}';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::CloseArray() {
  text_ += ']';
  first_ = false;
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, std::string_view value) {
  Key(key);
  Quote(text_, value);
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, std::int64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, std::uint64_t value) {
  Key(key);
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, double value) {
  Key(key);
  char number[32];
  std::snprintf(number, sizeof number, "%.6f", value);
  text_ += number;
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, bool value) {
  Key(key);
  text_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Null(std::string_view key) {
  Key(key);
  text_ += "null";
  return *this;
}

JsonWriter& JsonWriter::Value(std::int64_t value) {
  Separate();
  text_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view value) {
  Separate();
  Quote(text_, value);
  return *this;
}

}  // namespace q19::q19prog
