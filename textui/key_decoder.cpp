// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/key_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "charset/cp866.h"

namespace q19::textui {

namespace {

// Caps the value before the next digit is added, so a long run of digits cannot overflow int.
constexpr int kLargestNumber = 99999;

std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out{0};
  for (char c : params) {
    if (c >= '0' && c <= '9')
      out.back() = std::min(out.back() * 10 + (c - '0'), kLargestNumber);  // no key needs more
    else if (c == ';')
      out.push_back(0);
  }
  return out;
}

// The "CSI n ~" keys of xterm, vt220, rxvt and the Linux console.
std::optional<Key> TildeKey(int n) {
  switch (n) {
    case 1: case 7: return keys::kHome;
    case 2: return keys::kIns;
    case 3: return keys::kDel;
    case 4: case 8: return keys::kEnd;
    case 5: return keys::kPgUp;
    case 6: return keys::kPgDn;
    case 11: case 12: case 13: case 14: case 15: return keys::Function(n - 10);
    case 17: case 18: case 19: case 20: case 21: return keys::Function(n - 11);
    case 23: case 24: return keys::Function(n - 12);
    default: return std::nullopt;
  }
}

// Finals shared by CSI and SS3: arrows, Home, End, F1-F4.
std::optional<Key> FinalKey(int final) {
  switch (final) {
    case 'A': return keys::kUp;
    case 'B': return keys::kDown;
    case 'C': return keys::kRight;
    case 'D': return keys::kLeft;
    case 'H': return keys::kHome;
    case 'F': return keys::kEnd;
    case 'P': return keys::Function(1);
    case 'Q': return keys::Function(2);
    case 'R': return keys::Function(3);
    case 'S': return keys::Function(4);
    default: return std::nullopt;
  }
}

// A left button press at a 1-based cell; other buttons, releases, motion and the wheel
// give nothing.
std::optional<Key> MousePress(int buttons, int column, int row) {
  if ((buttons & 0x63) != 0 || row < 1 || column < 1 || row > 255 || column > 255) return std::nullopt;
  return keys::MouseClick(row, column);
}

// The PC's Alt codes (character 0) of the keys Alt goes with in the Esc-prefixed form:
// Alt+Q is 0x10, Alt+A 0x1E, Alt+Z 0x2C, Alt+1 0x78 to Alt+0 0x81, Alt+- 0x82, Alt+= 0x83.
std::optional<std::uint8_t> AltScan(int c) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890-="};
  constexpr std::uint8_t kFirst[] = {0x10, 0x1E, 0x2C, 0x78};
  const int lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  for (std::size_t row = 0; row < std::size(kRows); ++row)
    if (const std::size_t at = kRows[row].find(static_cast<char>(lower)); lower > 0 && at != std::string_view::npos)
      return static_cast<std::uint8_t>(kFirst[row] + at);
  switch (c) {
    case 0x0D: case 0x0A: return scan::kAltEnter;
    case 0x7F: case 0x08: return scan::kAltBackspace;
    case 0x09: return scan::kAltTab;
    default: return std::nullopt;
  }
}

bool IsFinal(int c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

int KeyDecoder::Read(ByteSource& source, int timeoutMs) {
  if (!pushedBack_.empty()) {
    const int b = pushedBack_.front();
    pushedBack_.pop_front();
    return b;
  }
  return source.Next(timeoutMs);
}

std::optional<Key> KeyDecoder::Next(ByteSource& source) {
  for (;;) {
    const int b = Read(source, 0);
    if (b < 0) return std::nullopt;
    std::optional<Key> key;
    switch (b) {
      case 0x1B: key = AfterEscape(source); break;
      case 0x0D: case 0x0A: return keys::kEnter;
      case 0x09: return keys::kTab;
      case 0x7F: case 0x08: return keys::kBackspace;
      case 0x00: break;
      default:
        if (b < 0x20) return Key{static_cast<std::uint8_t>(b), 0, 0, 0};
        if (b < 0x80) return keys::Character(static_cast<char>(b));
        key = Utf8(source, b);
    }
    if (key) return key;
  }
}

std::optional<Key> KeyDecoder::AfterEscape(ByteSource& source) {
  const int c = Read(source, kSequenceTimeoutMs);
  if (c < 0) return keys::kEsc;  // a lone Esc
  if (c == 0x1B) {               // Esc twice: each counts
    pushedBack_.push_back(c);
    return keys::kEsc;
  }
  if (c == '[') return Csi(source);
  if (c == 'O') return Ss3(source);
  return Alt(source, c);
}

// Esc before a key: the key with Alt held.
Key KeyDecoder::Alt(ByteSource& source, int c) {
  if (c >= 0x80) {
    Utf8(source, c);  // the whole character goes with it
    return keys::kOtherKey;
  }
  const auto code = AltScan(c);
  return code ? keys::Extended(*code) : keys::kOtherKey;
}

std::optional<Key> KeyDecoder::Csi(ByteSource& source) {
  int c = Read(source, kSequenceTimeoutMs);
  if (c == '[') {  // Linux console F1-F5: ESC [ [ A .. E
    const int d = Read(source, kSequenceTimeoutMs);
    if (d >= 'A' && d <= 'E') return keys::Function(d - 'A' + 1);
    return keys::kOtherKey;
  }
  if (c == 'M') {  // X10 mouse: three bytes, each offset by 32
    const int b = Read(source, kSequenceTimeoutMs);
    const int x = Read(source, kSequenceTimeoutMs);
    const int y = Read(source, kSequenceTimeoutMs);
    if (b < 0 || x < 0 || y < 0) return std::nullopt;
    return MousePress(b - 32, x - 32, y - 32);
  }
  std::string params;
  while (c >= 0x20 && c <= 0x3F) {
    if (params.size() < 32) params.push_back(static_cast<char>(c));  // no key needs more
    c = Read(source, kSequenceTimeoutMs);
  }
  if (IsFinal(c)) return CsiFinal(c, params);
  // Cut short by a byte of another key, which comes next. Esc [ alone was Alt+[.
  if (c >= 0) pushedBack_.push_back(c);
  if (params.empty()) return keys::kOtherKey;
  return std::nullopt;
}

std::optional<Key> KeyDecoder::CsiFinal(int final, std::string_view params) {
  const std::vector<int> n = Numbers(params);
  if (!params.empty() && params[0] == '<') {  // SGR mouse: CSI < b ; x ; y M (press) or m
    if (final != 'M' || n.size() < 3) return std::nullopt;
    return MousePress(n[0], n[1], n[2]);
  }
  if (!params.empty() && (params[0] < '0' || params[0] > ';')) return std::nullopt;  // a terminal's reply
  if (final == '~') {
    if (n[0] == 200 || n[0] == 201) return std::nullopt;  // paste brackets
    return TildeKey(n[0]).value_or(keys::kOtherKey);
  }
  if (params.empty() && (final == 'I' || final == 'O')) return std::nullopt;  // focus reports
  if (final == 'Z') return keys::kShiftTab;
  if (final == 'E' || final == 'G') return keys::Extended(scan::kKeypadCentre);
  return FinalKey(final).value_or(keys::kOtherKey);
}

std::optional<Key> KeyDecoder::Ss3(ByteSource& source) {
  int c = Read(source, kSequenceTimeoutMs);
  if (c < 0x20 || c == 0x7F) {  // Esc O alone, or before another key: Alt+O
    if (c >= 0) pushedBack_.push_back(c);
    return Alt(source, 'O');
  }
  while ((c >= '0' && c <= '9') || c == ';') c = Read(source, kSequenceTimeoutMs);  // modifiers
  if (c < 0) return std::nullopt;
  if (c == 'M') return keys::kEnter;  // keypad Enter in application mode
  if (c >= 'p' && c <= 'y') return keys::Character(static_cast<char>('0' + c - 'p'));
  switch (c) {
    case 'j': return keys::Character('*');
    case 'k': return keys::Character('+');
    case 'l': return keys::Character(',');
    case 'm': return keys::Character('-');
    case 'n': return keys::Character('.');
    case 'o': return keys::Character('/');
    case 'X': return keys::Character('=');
    case 'E': return keys::Extended(scan::kKeypadCentre);
    default: return FinalKey(c).value_or(keys::kOtherKey);
  }
}

std::optional<Key> KeyDecoder::Utf8(ByteSource& source, int lead) {
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8) return std::nullopt;
  char32_t code = static_cast<char32_t>(lead & (0x3F >> extra));
  for (int i = 0; i < extra; ++i) {
    const int b = Read(source, kSequenceTimeoutMs);
    if (b < 0) return std::nullopt;
    if ((b & 0xC0) != 0x80) {
      pushedBack_.push_back(b);
      return std::nullopt;
    }
    code = (code << 6) | static_cast<char32_t>(b & 0x3F);
  }
  const auto byte = charset::FromUnicode(code);
  if (!byte || *byte < 0x20) return std::nullopt;
  return Key{*byte, 0, 0, 0};
}

}  // namespace q19::textui
