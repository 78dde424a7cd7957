// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input bytes into PC keys. The decoder reads from a byte source, so the same
// code serves the terminal and a test's string of bytes.
//
// Understood: printable ASCII and UTF-8 (as CP866 characters; others are dropped), Enter
// (CR or LF), Tab, Backspace (DEL or BS), other control characters as themselves, a lone
// Esc, CSI and SS3 sequences in the xterm, vt100/vt220, rxvt and Linux console forms for
// F1-F12, the arrows, Home, End, PgUp, PgDn, Ins, Del, Shift-Tab (modifiers are ignored)
// and keypad 5 without NumLock, Alt with a key (Esc before it) as the PC's Alt codes, and
// xterm mouse reports (the X10 and the SGR encoding), of which a left button press
// becomes a mouse click.
//
// Only a lone Esc is Esc. Every other complete sequence is a key: one the decoder does
// not know (F13 and up, the CSI u and modifyOtherKeys forms, Alt with a punctuation mark)
// is `keys::kOtherKey`, so "any key" goes on and nothing ends as Esc would. What a
// terminal sends of its own and not for a key gives nothing: its replies (CSI ? ..., CSI >
// ...), focus reports (CSI I, CSI O) and paste brackets (CSI 200~, CSI 201~).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "textui/key.h"

namespace q19::textui {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, waiting at most `timeoutMs` for it (0: only a byte already there);
  // -1 when none came.
  virtual int Next(int timeoutMs) = 0;
};

class StringByteSource final : public ByteSource {
 public:
  explicit StringByteSource(std::string_view bytes) : bytes_(bytes) {}
  int Next(int) override {
    if (at_ >= bytes_.size()) return -1;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class KeyDecoder {
 public:
  // How long the bytes after an Esc may take to count as one sequence: a lone Esc acts
  // after this, not after curses' default second.
  static constexpr int kSequenceTimeoutMs = 25;

  // The next key from the bytes that are there; bytes that form no key are consumed.
  // Empty when the source has nothing more.
  std::optional<Key> Next(ByteSource& source);

 private:
  int Read(ByteSource& source, int timeoutMs);
  std::optional<Key> AfterEscape(ByteSource& source);
  Key Alt(ByteSource& source, int c);
  std::optional<Key> Csi(ByteSource& source);
  std::optional<Key> CsiFinal(int final, std::string_view params);
  std::optional<Key> Ss3(ByteSource& source);
  std::optional<Key> Utf8(ByteSource& source, int lead);

  std::deque<int> pushedBack_;
};

}  // namespace q19::textui
