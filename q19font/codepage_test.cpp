// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/codepage.h"

#include <gtest/gtest.h>

namespace q19::font {
namespace {

TEST(CodePage, ThePagesOfTheCLibrary) {
  const struct {
    const char* name;
    unsigned code;
    char32_t c;
  } cases[] = {
      {"cp866", 0x80, U'\u0410'},   {"cp866", 0xF0, U'\u0401'},  {"CP437", 0x80, U'\u00C7'},
      {"cp850", 0x9B, U'\u00F8'},   {"koi8-r", 0xE1, U'\u0410'}, {"KOI8-R", 0xB3, U'\u0401'},
      {"iso8859-5", 0xB0, U'\u0410'}, {"ISO-8859-1", 0xC0, U'\u00C0'},
      // The PC's glyphs for the controls, none for NUL and the C1 controls.
      {"cp866", 0x01, U'\u263A'},   {"iso8859-1", 0x7F, U'\u2302'}, {"cp866", 0x00, 0},
      {"iso8859-1", 0x85, 0},
  };
  for (const auto& c : cases) {
    const auto page = CodePage::Open(c.name);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ(page->CharOf(c.code), c.c) << c.name << " " << c.code;
    if (c.c != 0) {
      EXPECT_EQ(page->CodeOf(c.c), c.code) << c.name;
    }
  }
  EXPECT_EQ(CodePage::Open("cp866")->CodeOf(U'\u00C0'), std::nullopt);
  // An X11 font's registry: the controls are themselves, NUL and C1 still no character.
  const auto x11 = CodePage::Open("ISO-8859-1", CodePage::Controls::kAsControls);
  ASSERT_TRUE(x11);
  EXPECT_EQ(x11->CharOf(0x01), U'\u0001');
  EXPECT_EQ(x11->CharOf(0x7F), U'\u007F');
  EXPECT_EQ(x11->CharOf(0x00), 0u);
  EXPECT_EQ(x11->CharOf(0x85), 0u);
  EXPECT_EQ(x11->CodeOf(U'\u263A'), std::nullopt);
  EXPECT_EQ(CodePage::Open("cp866")->CharOf(256), 0u);
}

TEST(CodePage, WhatIsNoSingleBytePage) {
  EXPECT_FALSE(CodePage::Open("no-such-page"));
  EXPECT_FALSE(CodePage::Open(""));
  EXPECT_FALSE(CodePage::Open("UCS-2"));
  // UTF-8 and ASCII convert the lower half only: no page for --codepage.
  for (const char* name : {"UTF-8", "ASCII"}) {
    const auto page = CodePage::Open(name);
    EXPECT_TRUE(!page || !page->UpperHalf()) << name;
  }
  EXPECT_TRUE(CodePage::Open("koi8-r")->UpperHalf());
  // A deferred page of an unknown name stands for nothing rather than failing later.
  EXPECT_EQ(CodePage::Deferred("no-such-page").CharOf(0x41), 0u);
  EXPECT_EQ(CodePage::Deferred("cp437").CharOf(0x80), U'\u00C7');
}

TEST(RegistryCharset, TheNamesIconvKnows) {
  const std::pair<std::pair<const char*, const char*>, const char*> cases[] = {
      {{"ISO8859", "1"}, "ISO-8859-1"}, {{"iso8859", "5"}, "ISO-8859-5"}, {{"KOI8", "R"}, "KOI8-R"},
      {{"microsoft", "cp1251"}, "CP1251"}, {{"IBM", "437"}, "CP437"},     {{"ISO646.1991", "IRV"}, "ASCII"},
      {{"ISO10646", "1"}, ""},          {{"FontSpecific", ""}, ""},     {{"", ""}, ""},
  };
  for (const auto& [pair, name] : cases) EXPECT_EQ(RegistryCharset(pair.first, pair.second), name) << pair.first;
}

}  // namespace
}  // namespace q19::font
