// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/json_writer.h"

#include <cmath>
#include <cstdio>

namespace q19::q19prog {
namespace {

// A string that nlohmann is not given stands in the tree as this mark, the control
// character 0x01 around its index; no other string holds 0x01 (those go the same way).
constexpr char kMark = '\x01';
// How dump() writes kMark in its text. Text() searches for this form, so the two constants must
// change together.
constexpr std::string_view kMarkText = "\\u0001";

// The length of the UTF-8 character at the start of `text`, or 0 when it is not one.
std::size_t Utf8Length(std::string_view text) {
  // Through unsigned char, because a plain char may be signed and bytes from 0x80 up would then
  // compare as negative.
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // `text` must not be empty; both callers ask while at least one byte is left.
  const unsigned char lead = at(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // C0 and C1 could only begin overlong forms, and leads above F4 only codes past U+10FFFF, so
  // neither has a branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
    // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (at(i) & 0x3F);
  }
  // The least code that needs each length, indexed by the length. E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8Length(text.substr(i));
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string JsonQuote(std::string_view text) {
  std::string out = "\"";
  char escape[8];
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = Utf8Length(text.substr(i));
    if (n == 0) {  // a byte of no UTF-8 character
      std::snprintf(escape, sizeof escape, "\\u%04X", 0xDC00U + c);
      out += escape;
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);  // as nlohmann writes them
      switch (c) {
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += escape; break;
      }
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out + '"';
}

// dump() throws on bytes that are not UTF-8, so such a string is kept in raw_ and its index goes
// into the tree. One holding the mark itself goes the same way, so Text() cannot take it for an
// index.
nlohmann::ordered_json JsonWriter::String(std::string_view text) {
  if (IsUtf8(text) && text.find(kMark) == std::string_view::npos) return std::string(text);
  raw_.emplace_back(text);
  return std::string(1, kMark) + std::to_string(raw_.size() - 1) + kMark;
}

// With nothing open the value becomes the root, replacing an earlier one. In an array the key is
// ignored; in an object a repeated key gets the new value in its old place. Keys do not pass
// through String(), so they must be UTF-8 themselves.
nlohmann::ordered_json& JsonWriter::Add(std::string_view key, nlohmann::ordered_json value) {
  if (open_.empty()) {
    root_ = std::move(value);
    return root_;
  }
  nlohmann::ordered_json& parent = *open_.back();
  if (parent.is_array()) {
    parent.push_back(std::move(value));
    return parent.back();
  }
  nlohmann::ordered_json& member = parent[std::string(key)];
  member = std::move(value);
  return member;
}

JsonWriter& JsonWriter::Open(std::string_view key) {
  // The pointer stays good while it is on the stack: additions go to the innermost container, so
  // the parent that stores this one does not grow and move it before it is closed.
  open_.push_back(&Add(key, nlohmann::ordered_json::object()));
  return *this;
}

JsonWriter& JsonWriter::OpenArray(std::string_view key) {
  open_.push_back(&Add(key, nlohmann::ordered_json::array()));
  return *this;
}

JsonWriter& JsonWriter::Close() {
  // A Close too many is ignored.
  if (!open_.empty()) open_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::CloseArray() { return Close(); }

JsonWriter& JsonWriter::Member(std::string_view key, std::string_view value) {
  Add(key, String(value));
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, std::int64_t value) {
  Add(key, value);
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, std::uint64_t value) {
  Add(key, value);
  return *this;
}

// JSON has no NaN or infinity, so these are written as 0.0. Rounding turns 0.1234567891 into
// 0.123457.
JsonWriter& JsonWriter::Member(std::string_view key, double value) {
  // Microseconds are as fine as any figure here goes; the shortest text that reads back.
  Add(key, std::isfinite(value) ? std::round(value * 1e6) / 1e6 : 0.0);
  return *this;
}

JsonWriter& JsonWriter::Member(std::string_view key, bool value) {
  Add(key, value);
  return *this;
}

JsonWriter& JsonWriter::Null(std::string_view key) {
  Add(key, nullptr);
  return *this;
}

JsonWriter& JsonWriter::Value(std::int64_t value) {
  Add({}, value);
  return *this;
}

JsonWriter& JsonWriter::Value(std::string_view value) {
  Add({}, String(value));
  return *this;
}

// Works on a copy of the text and changes nothing, so it may be called while containers are still
// open.
std::string JsonWriter::Text() const {
  std::string text = root_.dump();
  if (raw_.empty()) return text;
  // Each mark, "\u0001N\u0001" in the text, gives way to its string written here.
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string prefix = std::string("\"") + std::string(kMarkText);
    // The opening quote is part of the match, so a mark is found at the start of a string.
    if (text.compare(i, prefix.size(), prefix) != 0) {
      out += text[i++];
      continue;
    }
    std::size_t j = i + prefix.size();
    std::size_t index = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') index = index * 10 + (text[j++] - '0');
    j += kMarkText.size() + 1;  // the closing mark and quote
    // JsonQuote() supplies new quotes, as those around the mark have been skipped. Its output is
    // not scanned again, so a string that looks like a mark stays as it is.
    out += JsonQuote(index < raw_.size() ? raw_[index] : std::string());
    i = j;
  }
  return out;
}

}  // namespace q19::q19prog
