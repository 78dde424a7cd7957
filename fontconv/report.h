// SPDX-License-Identifier: GPL-3.0-or-later
// What a reader or writer found, as values: the codes it stored or wrote, the characters it
// rejected and why, and how the file ended. The converter prints these in its own words
// (console_report.h); q19font prints them its own way.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace q19::fontconv {

enum class FontFormat { LaserJet, Text, Screen };

// One character of a source, in the order of the file.
struct CharacterEvent {
  enum class Kind {
    Stored,          // the glyph went into its slot
    BadCharacter,    // LaserJet: a character that fails a check; code as read, -1 without digits
    BlockSyntax,     // text: a block header that breaks the form, at `line`
    BlockValue,      // text: a block header value out of range: `key` at `line`
    DistortedRow,    // text: a row of the wrong length or with other characters, at `line`
    RasterOverflow,  // text: more than 16384 raster bytes, at `line`
  };
  Kind kind = Kind::Stored;
  int code = 0;              // the character's code (BlockSyntax and BlockValue have none)
  long line = 0;             // text: the line number of the fault
  std::string_view key{};    // BlockValue: the block key whose value is out of range
};

enum class ReadOutcome {
  NotFound,        // the file cannot be opened for reading
  NotLaserJet,     // no LaserJet font header
  BadDescriptor,   // the LaserJet descriptor or its extension fails a check or ends early
  HeaderSyntax,    // text header section: a line of no known form, at `line`
  HeaderValue,     // text header section: a value out of range, at `line`
  BeforeOverflow,  // text header section: BEFORE beyond 255 bytes, at `line`
  BehindOverflow,  // text header section: BEHIND beyond 255 bytes, at `line`
  NoLines,         // text: the file holds no line at all
  Done,            // read to the end of the file (or of a read the system failed)
  TooShort,        // screen font: the file ended inside the 256 cells
  TooLong,         // screen font: bytes are left after the 256 cells
  OutOfMemory,     // no memory for a glyph; what was read before stays
};

struct ReadReport {
  FontFormat format = FontFormat::Screen;
  ReadOutcome outcome = ReadOutcome::Done;
  bool failed = true;  // ReadFailed: the header was not got through, so nothing is merged
  long line = 0;       // the line of a text header fault
  std::vector<CharacterEvent> events;

  std::vector<int> Stored() const;
  std::size_t Rejected() const;  // the characters skipped with a message
};

enum class WriteOutcome {
  Done,
  Declined,      // the user answered "-" to the overwrite question
  CannotCreate,  // the target cannot be created
  Unfinished,    // a write failed; the file keeps what was written
};

struct WriteReport {
  FontFormat format = FontFormat::Screen;
  WriteOutcome outcome = WriteOutcome::Done;
  std::vector<int> codes;    // the glyphs that went out, in rising order
  int cells = 0;             // screen font: the cells written, of 256
  int cut = 0;               // screen font: glyphs larger than the cell, cut at its edges
};

}  // namespace q19::fontconv
