// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardchk/texts.h"

#include <gtest/gtest.h>

namespace q19::cardchk {
namespace {

// Checks the text tables byte by byte, since a look-alike letter or a lost blank would not show in
// the source. One test compares single letters by their CP866 bytes; the other runs over both
// languages for widths and shared signs, then pins what differs between them.
TEST(Texts, RussianLettersWhereTheLatinOnesLookAlike) {
  const Texts& ru = kRussianTexts;
  EXPECT_EQ(ru.portCError.substr(ru.portCError.size() - 2), "\x91.");       // Cyrillic С
  EXPECT_EQ(ru.wrongSupply.substr(ru.wrongSupply.size() - 3), "\x82: ");   // Cyrillic В
  // Offset 12 skips "*** ", the seven letters of the word and a blank, one byte each.
  EXPECT_EQ(ru.portBError.substr(12, 1), "B");                             // Latin B
  EXPECT_EQ(ru.attentionHeader, "\x20\x82\xAD\xA8\xAC\xA0\xAD\xA8\xA5!\x20");
}

TEST(Texts, LengthsAndBytesBothBuildsRelyOn) {
  for (const Texts* t : {&kEnglishTexts, &kRussianTexts}) {
    EXPECT_LE(t->attentionLines[0].size(), 41u);
    EXPECT_LE(t->note.size(), 47u) << "the note fits between the socket's sides";
    for (std::string_view legend : t->legend) EXPECT_NE(legend.find('\xF6'), std::string_view::npos);
    EXPECT_EQ(t->groundLabel, "\xC1 GND");
  }
  EXPECT_EQ(kEnglishTexts.bannerLine.size(), 69u);
  EXPECT_EQ(kRussianTexts.bannerLine.size(), 76u);
  EXPECT_EQ(kEnglishTexts.note.front(), ' ');
  EXPECT_NE(kRussianTexts.note.front(), ' ');
  EXPECT_NE(kRussianTexts.note.find("\xEF  \xA8"), std::string_view::npos);  // two blanks after the first word
}

}  // namespace
}  // namespace q19::cardchk
