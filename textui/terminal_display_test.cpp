// SPDX-License-Identifier: GPL-3.0-or-later
#include "textui/terminal_display.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "charset/cp866.h"

namespace q19::textui {
namespace {

// A small terminal: cursor moves, SGR, erase, UTF-8 text. Enough to check that the bytes
// sent rebuild the screen exactly.
class MiniTerminal {
 public:
  // The defaults are light grey on black with nothing else set, so a fresh `Shown` serves both as
  // an erased cell and as the pen after SGR 0.
  struct Shown {
    char32_t ch = U' ';
    int fg = 7, bg = 0;  // ANSI numbers; fg 8..15 bright
    bool bold = false, blink = false, reverse = false, underline = false;
  };

  // Pen and cursor carry over from one call to the next, but a half-received sequence does not:
  // each call must end on a whole control sequence or character. A failed ASSERT leaves only this
  // function; the test that called it goes on.
  void Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        std::size_t j = i + 2;
        // Parameters run up to the final byte, which lies in 0x40..0x7E: "15;40" is collected and
        // 'H' ends it.
        std::string params;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params.push_back(bytes[j++]);
        ASSERT_LT(j, bytes.size());
        Control(params, bytes[j]);
        i = j + 1;
        continue;
      }
      std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      // The mask keeps the payload bits of the lead byte. For E2 96 93 the length is 3 and the
      // mask 0x0F, leaving 2; the next two bytes make it 0x96, then 0x2593.
      char32_t code = length == 1 ? b : b & (0x3F >> (length - 1));
      for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
      i += length;
      // After column 80 the column stands at 81, and before the first move it is 0. Text at either
      // fails here, so the display has to move the cursor explicitly and cannot lean on automatic
      // wrapping.
      ASSERT_TRUE(row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns)
          << "text written at an unknown or wrapped position " << row_ << "," << column_;
      Shown s = pen_;
      s.ch = code;
      At(row_, column_) = s;
      ++column_;
    }
  }

  Shown& At(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  void Control(const std::string& params, char final) {
    // Starting with one zero makes an empty list mean 0, so a bare "m" resets the pen. The '?' of
    // private modes is skipped here, and the 'h'/'l' branch compares the raw text instead.
    std::vector<int> n{0};
    for (char c : params)
      if (c == ';')
        n.push_back(0);
      else if (c >= '0' && c <= '9')
        n.back() = n.back() * 10 + (c - '0');
    if (final == 'H') {
      row_ = params.empty() ? 1 : n[0];
      column_ = n.size() > 1 ? n[1] : 1;
    } else if (final == 'J') {
      cells_.fill(Shown{});
    } else if (final == 'm') {
      // Codes apply from left to right, so a 0 wipes whatever came before it. "0;94;47" resets,
      // then gives foreground 12 and background 7.
      for (int p : n) {
        if (p == 0) pen_ = Shown{};
        if (p == 1) pen_.bold = true;
        if (p == 4) pen_.underline = true;
        if (p == 5) pen_.blink = true;
        if (p == 7) pen_.reverse = true;
        if (p >= 30 && p <= 37) pen_.fg = p - 30;
        if (p >= 90 && p <= 97) pen_.fg = p - 90 + 8;
        if (p >= 40 && p <= 47) pen_.bg = p - 40;
      }
    } else if (final == 'h' || final == 'l') {
      // Other modes, such as the mouse reports, pass without effect on the model.
      if (params == "?25") cursorVisible_ = final == 'h';
    }
  }

  std::array<Shown, kRows * kColumns> cells_{};
  Shown pen_{};
  int row_ = 0, column_ = 0;
  bool cursorVisible_ = true;
};

// The colours an attribute must show as, on a 16-colour terminal.
MiniTerminal::Shown Expected(Cell cell) {
  // The screen attribute has blue in bit 0 and red in bit 2, while ANSI numbers them the other way
  // round: 1 becomes 4 and 3 becomes 6. Green and the symmetric values keep their number.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  MiniTerminal::Shown s;
  s.ch = cell.ch == 0 ? U' ' : charset::ToUnicode(cell.ch);
  // Bit 3 selects the bright half: 0x79 gives 8 + kAnsi[1] = 12 on background 7. Bit 7 is blink,
  // which leaves three bits for the background.
  s.fg = (cell.attr & 0x08 ? 8 : 0) + kAnsi[cell.attr & 7];
  s.bg = kAnsi[(cell.attr >> 4) & 7];
  s.blink = (cell.attr & 0x80) != 0;
  return s;
}

// Stops at the first wrong cell, so one slip gives one message and not up to 2000. Bold must stay
// off because 16 colours have bright foregrounds of their own.
void ExpectSame(MiniTerminal& term, const Screen& screen, int round) {
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      const auto want = Expected(screen.Cell(row, column));
      const auto& got = term.At(row, column);
      ASSERT_TRUE(got.ch == want.ch && got.fg == want.fg && got.bg == want.bg && got.blink == want.blink &&
                  !got.bold && !got.reverse)
          << "round " << round << " cell " << row << "," << column << ": got U+" << std::hex
          << static_cast<int>(got.ch) << " fg " << got.fg << " bg " << got.bg << ", want U+"
          << static_cast<int>(want.ch) << " fg " << want.fg << " bg " << want.bg;
    }
}

// `term` lives through all the rounds, so a changed cell that the display fails to send stays
// wrong and is caught by the full comparison.
TEST(TerminalDisplay, TheBytesSentRebuildTheScreenFrameAfterFrame) {
  StringSink sink;
  TerminalDisplay display(sink, {16, true});
  Screen screen;
  MiniTerminal term;
  display.Begin();
  // The fixed seed makes each run produce the same changes, so a failing round can be repeated.
  std::mt19937 random(866);
  for (int round = 0; round < 40; ++round) {
    // Scattered cells with small and large gaps, runs, the last column, all codes.
    const int changes = round == 0 ? 0 : static_cast<int>(random() % 60);
    // Runs may overlap or rewrite a cell with its old value; only the final contents count. A run
    // is cut at column 80.
    for (int i = 0; i < changes; ++i) {
      const int row = 1 + static_cast<int>(random() % kRows);
      const int column = 1 + static_cast<int>(random() % kColumns);
      const int run = 1 + static_cast<int>(random() % 6);
      for (int k = 0; k < run && column + k <= kColumns; ++k)
        screen.Put(row, column + k, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random() % 4 == 0 ? random() : 0x1E)});
    }
    screen.SetCursorVisible(round % 3 != 0);
    // Row and column wrap separately: round 12 gives row 13 and column 1 + 84 % 80 = 5.
    screen.SetCursor(1 + round % kRows, 1 + (round * 7) % kColumns);
    // Without this, `term` would be fed the earlier frames again along with the new one.
    sink.Clear();
    display.Present(screen);
    term.Feed(sink.data());
    ExpectSame(term, screen, round);
    // The position is compared only for a visible cursor; for a hidden one just its visibility has
    // to agree.
    if (screen.CursorVisible()) {
      EXPECT_EQ(term.Row(), screen.CursorRow());
      EXPECT_EQ(term.Column(), screen.CursorColumn());
    }
    EXPECT_EQ(term.CursorVisible(), screen.CursorVisible());
  }
  sink.Clear();
  display.Present(screen);
  EXPECT_EQ(sink.data(), "");  // nothing changed, nothing sent
}

TEST(TerminalDisplay, SendsOnlyWhatChanged) {
  StringSink sink;
  TerminalDisplay display(sink, {16, true});
  Screen screen;
  // With the cursor hidden, the expected bytes below need no closing cursor move or show sequence.
  screen.SetCursorVisible(false);
  display.Present(screen);
  sink.Clear();
  screen.Put(15, 40, {0xB2, 0x79});
  screen.Write(15, 40, "\xb2", 0x79);  // again, the same: no second change
  display.Present(screen);
  // One move, one attribute, one character: 0x79 is bright blue (94) on light grey (47), and CP866
  // 0xB2 is U+2593, three bytes in UTF-8.
  EXPECT_EQ(sink.data(), "\x1b[15;40H\x1b[0;94;47m\xe2\x96\x93");
}

TEST(TerminalDisplay, ColoursOnEightColourAndMonochromeTerminals) {
  struct Case {
    int colours;
    std::uint8_t attr;
    std::string_view sgr;
  };
  // 0x1E is bright yellow on blue: 93 with 16 colours, but 33 plus bold with 8. In monochrome 0x70
  // turns to reverse, 0x0F to bold, 0x01 to underline, and bit 7 adds blink. Each list starts with
  // 0, so nothing of the previous attribute remains.
  for (const Case& c : {Case{16, 0x1E, "\x1b[0;93;44m"}, Case{8, 0x1E, "\x1b[0;33;1;44m"}, Case{16, 0xCF, "\x1b[0;97;41;5m"},
                        Case{16, 0x30, "\x1b[0;30;46m"}, Case{16, 0x08, "\x1b[0;90;40m"}, Case{0, 0x70, "\x1b[0;7m"},
                        Case{0, 0x0F, "\x1b[0;1m"}, Case{0, 0x01, "\x1b[0;4m"}, Case{0, 0x8F, "\x1b[0;1;5m"}}) {
    StringSink sink;
    TerminalDisplay display(sink, {c.colours, true});
    Screen screen;
    screen.SetCursorVisible(false);
    // The first frame draws every cell; clearing the sink after it leaves just the bytes for the
    // one cell put next.
    display.Present(screen);
    sink.Clear();
    screen.Put(1, 1, {'A', c.attr});
    display.Present(screen);
    EXPECT_EQ(sink.data(), "\x1b[1;1H" + std::string(c.sgr) + "A")
        << c.colours << " colours, attribute " << static_cast<int>(c.attr);
  }
}

TEST(TerminalDisplay, ATooSmallTerminalShowsAMessageThenTheWholeScreen) {
  StringSink sink;
  TerminalDisplay display(sink, {16, true});
  Screen screen;
  screen.Write(10, 10, "hidden", 0x1F);
  // One row short of 25 is enough to hold the screen back, even though the width fits.
  display.Resize(24, 80);
  display.Present(screen);
  EXPECT_NE(sink.data().find("needs 80 x 25"), std::string::npos);
  EXPECT_EQ(sink.data().find("hidden"), std::string::npos);
  sink.Clear();
  display.Present(screen);
  EXPECT_EQ(sink.data(), "");  // the message is sent once
  display.Resize(25, 80);
  // The sink was empty before this frame, so the new terminal has to be rebuilt from this frame
  // alone.
  MiniTerminal term;
  display.Present(screen);
  term.Feed(sink.data());
  ExpectSame(term, screen, 0);
}

TEST(TerminalDisplay, LeavingShowsTheCursorWhereTheScreenHasIt) {
  StringSink sink;
  TerminalDisplay display(sink, {16, true}, true);
  Screen screen;
  screen.SetCursor(25, 1);
  screen.SetCursorVisible(false);
  display.Begin();
  display.End(screen);
  const std::string& out = sink.data();
  EXPECT_NE(out.find("\x1b[?1000h"), std::string::npos);
  // `End` sends a last frame first, which may hold resets too. The last reset starts the leave
  // sequence, and comparing everything from there also proves that nothing follows it.
  const std::string tail = out.substr(out.rfind("\x1b[0m"));
  EXPECT_EQ(tail, "\x1b[0m\x1b[?1006l\x1b[?1000l\x1b[25;1H\x1b[?25h");
}

TEST(TerminalDisplay, MouseReportsOnlyWhenAsked) {
  // Without them the terminal's own selection works while the program runs.
  StringSink sink;
  TerminalDisplay display(sink, {16, true});
  Screen screen;
  display.Begin();
  display.End(screen);
  // The final 'h' or 'l' is left out of the search, so switching on and switching off are both
  // ruled out.
  EXPECT_EQ(sink.data().find("\x1b[?1000"), std::string::npos);
  EXPECT_EQ(sink.data().find("\x1b[?1006"), std::string::npos);
}

TEST(TerminalDisplay, LeavingOverAPictureGoesToTheNextLine) {
  // A program cut short leaves its status line on row 25: the prompt goes below it. Blanks
  // left of the cursor, or a cleared row, keep the cursor where it is.
  struct Case {
    const char* what;
    int column;
    bool statusLine;
    const char* position;
  };
  // The status text has 20 characters and fills columns 1 to 20. Column 1 therefore has picture to
  // its right, while column 21 has none.
  const Case cases[] = {
      {"over the status line", 1, true, "\x1b[25;1H\r\n"},
      {"on a cleared row", 1, false, "\x1b[25;1H"},
      {"right of the last drawn cell", 21, true, "\x1b[25;21H"},
  };
  for (const Case& c : cases) {
    StringSink sink;
    TerminalDisplay display(sink, {16, true}, true);
    display.Resize(25, 80);
    Screen screen;
    if (c.statusLine) screen.Write(25, 1, "Current:|Chip=i27256", 0x71);
    screen.SetCursor(25, c.column);
    // `LeaveSequence` only builds a string from the screen, so neither `Begin` nor `Present` is
    // needed first. The line break has to come after the move, since it starts from the cursor's
    // row.
    EXPECT_EQ(display.LeaveSequence(screen), std::string("\x1b[0m\x1b[?1006l\x1b[?1000l") + c.position + "\x1b[?25h")
        << c.what;
  }
}

}  // namespace
}  // namespace q19::textui
