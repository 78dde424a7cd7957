// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace q19::textui {
namespace {

std::vector<Key> DecodeAll(std::string_view bytes) {
  StringByteSource source(bytes);
  KeyDecoder decoder;
  std::vector<Key> out;
  while (auto key = decoder.Next(source)) out.push_back(*key);
  return out;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys)
    s += "{" + std::to_string(k.ch) + "," + std::to_string(k.scan) + "," + std::to_string(k.mouseRow) + "," +
         std::to_string(k.mouseColumn) + "}";
  return s;
}

TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  using namespace keys;
  struct Case {
    std::string bytes;
    std::vector<Key> expected;
  };
  const Case cases[] = {
      // arrows: xterm normal and application cursor modes, with modifiers
      {"\x1b[A", {kUp}}, {"\x1b[B", {kDown}}, {"\x1b[C", {kRight}}, {"\x1b[D", {kLeft}},
      {"\x1bOA", {kUp}}, {"\x1bOD", {kLeft}}, {"\x1b[1;5C", {kRight}},
      // Home, End in their xterm, vt220 and rxvt forms
      {"\x1b[H", {kHome}}, {"\x1b[F", {kEnd}}, {"\x1bOH", {kHome}}, {"\x1bOF", {kEnd}},
      {"\x1b[1~", {kHome}}, {"\x1b[4~", {kEnd}}, {"\x1b[7~", {kHome}}, {"\x1b[8~", {kEnd}},
      {"\x1b[2~", {kIns}}, {"\x1b[3~", {kDel}}, {"\x1b[5~", {kPgUp}}, {"\x1b[6~", {kPgDn}},
      // function keys: xterm, vt220 and the Linux console
      {"\x1bOP", {Function(1)}}, {"\x1bOS", {Function(4)}}, {"\x1b[1;2P", {Function(1)}},
      {"\x1b[11~", {Function(1)}}, {"\x1b[15~", {Function(5)}}, {"\x1b[17~", {Function(6)}},
      {"\x1b[21~", {Function(10)}}, {"\x1b[24~", {Function(12)}},
      {"\x1b[[A", {Function(1)}}, {"\x1b[[E", {Function(5)}},
      // single bytes
      {"\r", {kEnter}}, {"\n", {kEnter}}, {"\t", {kTab}}, {"\x1b[Z", {kShiftTab}},
      {"\x7f", {kBackspace}}, {"\x08", {kBackspace}}, {"\x03", {Key{3, 0, 0, 0}}},
      {"a5", {Character('a'), Character('5')}},
      // a lone Esc acts at once; Esc twice is two; Esc before a key is Alt with it
      {"\x1b", {kEsc}}, {"\x1b\x1b", {kEsc, kEsc}}, {"\x1b\x1b[A", {kEsc, kUp}},
      {"\x1bx", {Extended(0x2D)}}, {"\x1bQ", {Extended(0x10)}}, {"\x1bm", {Extended(0x32)}},
      {"\x1b" "1", {Extended(0x78)}}, {"\x1b" "0", {Extended(0x81)}}, {"\x1b=", {Extended(0x83)}},
      {"\x1b\r", {Extended(scan::kAltEnter)}}, {"\x1b\x7f", {Extended(scan::kAltBackspace)}},
      {"\x1b\t", {Extended(scan::kAltTab)}}, {"\x1b;", {kOtherKey}}, {"\x1b\x01", {kOtherKey}},
      {"\x1b\xd0\x90z", {kOtherKey, Character('z')}}, {"\x1bO", {Extended(0x18)}}, {"\x1b[", {kOtherKey}},
      // keypad 5 without NumLock: xterm, the Linux console, application mode
      {"\x1b[E", {Extended(scan::kKeypadCentre)}}, {"\x1b[G", {Extended(scan::kKeypadCentre)}},
      {"\x1bOE", {Extended(scan::kKeypadCentre)}}, {"\x1b[1;5E", {Extended(scan::kKeypadCentre)}},
      // UTF-8 into code page 866; what the page lacks is dropped
      {"\xd0\x90\xd1\x8f", {Key{0x80, 0, 0, 0}, Key{0xEF, 0, 0, 0}}}, {"\xe2\x82\xac!", {Character('!')}},
      // mouse: a left press in X10 and SGR form; releases, other buttons and the wheel are dropped
      {"\x1b[M !&", {MouseClick(6, 1)}}, {"\x1b[M#!&", {}}, {"\x1b[<0;40;12M", {MouseClick(12, 40)}},
      {"\x1b[<0;40;12m", {}}, {"\x1b[<2;40;12M", {}}, {"\x1b[<64;40;12M", {}},
      // every other complete sequence is a key, never Esc: F13 to F20, modifyOtherKeys
      // and CSI u (Ctrl+Enter, Shift+Enter), finals no table holds
      {"\x1b[25~", {kOtherKey}}, {"\x1b[26~", {kOtherKey}}, {"\x1b[28~", {kOtherKey}},
      {"\x1b[29~", {kOtherKey}}, {"\x1b[31~", {kOtherKey}}, {"\x1b[32~", {kOtherKey}},
      {"\x1b[33~", {kOtherKey}}, {"\x1b[34~", {kOtherKey}}, {"\x1b[27;5;13~", {kOtherKey}},
      {"\x1b[13;2u", {kOtherKey}}, {"\x1b[97;3u", {kOtherKey}}, {"\x1b[2^", {kOtherKey}},
      {"\x1bOa", {kOtherKey}}, {"\x1b[[x", {kOtherKey}}, {"\x1b[25~x", {kOtherKey, Character('x')}},
      // what a terminal sends for no key gives none, and does not eat the next key:
      // paste brackets, replies, focus reports
      {"\x1b[200~x", {Character('x')}}, {"\x1b[201~", {}}, {"\x1b[?1;2cq", {Character('q')}},
      {"\x1b[>0;95;0c", {}}, {"\x1b[I", {}}, {"\x1b[O", {}},
      // a sequence cut short by another key's byte leaves that key
      {"\x1b[1;\x1b[A", {kUp}}, {"\x1b[\r", {kOtherKey, kEnter}},
      // a run of digits no terminal sends does not overflow: one key, then the next
      {"\x1b[99999999999999999999999999999~y", {kOtherKey, Character('y')}},
      {"\x1b[" + std::string(100, '1') + "Ay", {kUp, Character('y')}},
      {"\x1b[<0;99999999999999999;12M", {}},
  };
  for (const Case& c : cases) {
    const auto got = DecodeAll(c.bytes);
    EXPECT_EQ(Describe(got), Describe(c.expected)) << "bytes: " << ::testing::PrintToString(std::string(c.bytes));
  }
}

}  // namespace
}  // namespace q19::textui
