// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/commands.h"

#include <algorithm>
#include <cstdio>

#include "fontconv/glyph.h"
#include "q19font/files.h"
#include "q19font/source_stream.h"

namespace q19::font {

namespace {

// Carries out a font tool's conversion and words its results and listings. LoadSources reads the
// inputs into one Font; RunConvert calls it, encodes the target and writes it, and DescribeConvert
// turns the counts gathered on the way into lines of text. RenderShow and RenderInfo work on a
// font that is already loaded. Failures travel as a RunStatus with a message in the result
// structs, and ExitStatus reduces that to the process's exit code. Text is returned to the caller,
// not printed here.
constexpr std::size_t kMaxSource = 64u << 20;

std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A path as the lines name it: "-" is standard input or output.
std::string Shown(const std::string& path, std::string_view dash) { return path == "-" ? std::string(dash) : path; }

// A text from a font file, with its control characters shown as "?": it must not drive the
// terminal.
std::string Printable(std::string text) {
  // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative, count as
  // below 0x20 and turn into "?".
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string CellText(const Cell& c) { return std::to_string(c.width) + " x " + std::to_string(c.height); }

}  // namespace

// A target that already exists counts as a failure too, since nothing was written.
int ExitStatus(RunStatus status) { return status == RunStatus::Done ? 0 : 1; }

// Reads the inputs in order into one shared font and stops at the first that fails, recording its
// path and error. What earlier inputs added to `load` stays there, so callers must look at the
// status before using the font.
LoadResult LoadSources(const Options& options) {
  LoadResult load;
  const auto fail = [&load](const std::string& path, std::string error) {
    load.status = RunStatus::SourceFailed;
    load.failedPath = path;
    load.error = std::move(error);
  };
  // The parser took the pages' names: they are converted when a source needs them.
  const CodePage page = CodePage::Deferred(options.codePage);
  const std::optional<CodePage> layout =
      options.layout ? std::optional<CodePage>(CodePage::Deferred(*options.layout)) : std::nullopt;
  // The same three formats are tested again in DescribeConvert; a change to one list needs the
  // other changed too.
  const bool converterTarget = options.command == Command::Convert &&
                               (options.to == Format::LaserJet || options.to == Format::Text || options.to == Format::Screen);
  // For commands other than Convert both flags are false, so the readers are told to keep both the
  // glyphs and the store; RenderInfo uses both.
  const bool cellTarget = options.command == Command::Convert && !converterTarget;
  // Holds pointers to the local `page` and `layout`, which therefore have to outlive the loop
  // below.
  ReadOptions read{.height = options.height,
                   .size = options.size,
                   .codePage = &page,
                   .layout = layout ? &*layout : nullptr,
                   .keepGlyphs = !converterTarget,
                   .keepStore = !cellTarget};
  for (const std::string& path : options.inputs) {
    SourceStream stream;
    if (std::string error = stream.Open(path); !error.empty()) {
      fail(path, error);
      return load;
    }
    SourceResult source;
    // The format is told from the head of the stream. BDF is then parsed straight from the stream;
    // the other formats are read into memory first.
    if (LooksLikeBdf(stream.Head())) {
      source = ReadBdfSource(load.font, stream, read);
    } else {
      std::string bytes;
      // kMaxSource limits only this branch; BDF text is not held to it here.
      if (std::string error = stream.ReadAll(bytes, kMaxSource); !error.empty()) {
        fail(path, error);
        return load;
      }
      source = ReadSource(load.font, bytes, read);
    }
    // Combined with "or", so that a flag the reader has set itself is not lost when the stream was
    // plain.
    source.info.compressed = source.info.compressed || stream.Compressed();
    if (!source.ok) {
      fail(path, source.error);
      return load;
    }
    // Added on success only and in input order, so sources[i] describes inputs[i]; DescribeConvert
    // depends on that.
    load.sources.push_back(std::move(source.info));
  }
  // Runs after the last source, because a character one font lacks may come from another. The
  // converter formats do not take this step; for them the layout goes only to the readers.
  if (layout && !converterTarget) load.layoutMissing = ApplyLayout(load.font, *layout);
  return load;
}

// Loads, encodes and writes, leaving at the first step that fails. The output is not touched until
// the whole target is encoded in memory, so a broken source cannot leave half a file behind.
ConvertResult RunConvert(const Options& options) {
  ConvertResult result;
  result.load = LoadSources(options);
  result.status = result.load.status;
  if (result.status != RunStatus::Done) return result;
  if (options.to == Format::Bdf && result.load.font.glyphs.empty()) {
    result.status = RunStatus::WriteFailed;
    result.error = "no glyph to write (a BDF font holds at least one)";
    return result;
  }
  // The Unicode table is requested either by the option or by the loaded font's `ownUnicode`, so
  // it can be asked for without the option being given.
  result.target = EncodeTarget(result.load.font, {.format = options.to,
                                                  .height = options.height,
                                                  .psf2 = options.psf2,
                                                  .unicodeTable = options.unicodeTable || result.load.font.ownUnicode,
                                                  .gzip = options.gzip});
  if (result.target.failed) {
    result.status = RunStatus::WriteFailed;
    result.error = "out of memory";
    return result;
  }
  const WriteResult written = WriteWhole(options.output, result.target.bytes, options.force);
  // No error text is set here: DescribeConvert words this case from the status alone.
  if (written.status == WriteStatus::Exists) result.status = RunStatus::TargetExists;
  if (written.status == WriteStatus::Failed) {
    result.status = RunStatus::WriteFailed;
    result.error = written.error;
  }
  return result;
}

// Holds exactly one line; DescribeConvert takes element 0 and adds its own ending.
std::vector<std::string> DescribeLoadFailure(const LoadResult& load) {
  return {Shown(load.failedPath, "standard input") + ": " + load.error};
}

// Notes on each source come first, then the layout, then one closing line on the target. A failed
// write or an existing target keeps the notes and changes only the closing line; a failed source
// gives a single line and nothing else.
std::vector<std::string> DescribeConvert(const Options& options, const ConvertResult& result) {
  const LoadResult& load = result.load;
  if (result.status == RunStatus::SourceFailed) return {DescribeLoadFailure(load)[0] + "; nothing written"};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < load.sources.size(); ++i) {
    const SourceInfo& s = load.sources[i];
    const std::string name = Shown(options.inputs[i], "standard input");
    // Stored is the ordinary outcome and is passed over; the other kinds of event get a line each.
    for (const auto& e : s.report.events)
      if (e.kind != fontconv::CharacterEvent::Kind::Stored) lines.push_back(name + ": " + DescribeEvent(e));
    const bool converterTarget = options.to == Format::LaserJet || options.to == Format::Text || options.to == Format::Screen;
    // The count is reported only for the converter formats, which are limited to codes 0 to 255.
    if (s.outside > 0 && converterTarget)
      lines.push_back(name + ": " + Plural(s.outside, "glyph", "glyphs") + " without a code from 0 to 255 left out");
    if (s.uncoded > 0)
      lines.push_back(name + ": " + Plural(s.uncoded, "glyph", "glyphs") + " without a code (ENCODING -1) left out");
    if (s.notInLayout > 0 && options.layout)
      lines.push_back(name + ": " + Plural(s.notInLayout, "glyph", "glyphs") + " of no character of " + *options.layout +
                      " left out");
    if (s.cut > 0)
      lines.push_back(name + ": " + Plural(s.cut, "glyph", "glyphs") +
                      (s.format == Format::Outline ? " beyond the cell cut" : " beyond the font's bounding box cut"));
  }
  // `options.layout` can be read without a test: LoadSources sets this count only when a layout
  // was given.
  if (load.layoutMissing > 0)
    lines.push_back(Plural(load.layoutMissing, "character", "characters") + " of " + *options.layout +
                    " without a glyph in any source: blank");
  const std::string target = Shown(options.output, "standard output");
  if (result.status == RunStatus::TargetExists) {
    lines.push_back(target + " exists: nothing written (--force replaces it)");
    return lines;
  }
  if (result.status == RunStatus::WriteFailed) {
    lines.push_back(target + ": " + result.error + "; nothing written");
    return lines;
  }
  const Target& t = result.target;
  // Built up piece by piece, for example "out.psf: PSF2 (gzip), 256 glyphs with a Unicode table in
  // 8 x 16 cells, 3 larger than the cell cut to it".
  std::string line = target + ": ";
  line += t.format == Format::Psf ? "PSF" + std::to_string(t.psfVersion) : std::string(FormatName(t.format));
  line += options.gzip ? " (gzip), " : ", ";
  line += Plural(t.glyphs, "glyph", "glyphs");
  if (t.table) line += " with a Unicode table";
  if (t.cell) line += " in " + CellText(*t.cell) + " cells";
  if (t.cut > 0) line += ", " + std::to_string(t.cut) + " larger than the cell cut to it";
  lines.push_back(line);
  return lines;
}

namespace {

}  // namespace

// Show draws the cell of the cell formats; a font without one (LaserJet, text) gets a cell
// that holds its largest glyph, so that nothing is hidden.
Cell ShowCell(const Font& font, const Options& options) {
  // A height given in the options takes this way even when the font has no cell of its own.
  if (font.cell || options.height) return TargetCell(font, {.format = Format::Psf, .height = options.height});
  // Starting from 1 x 1 keeps the cell from being empty when the font has no glyphs.
  Cell cell{1, 1, 1};
  for (const Glyph& g : font.glyphs) {
    cell.width = std::max(cell.width, g.width);
    cell.height = std::max(cell.height, g.height);
  }
  // Limits the picture: eight glyphs stand side by side, so one huge glyph would otherwise stretch
  // every line.
  cell.width = std::min(cell.width, 64);
  cell.height = std::min(cell.height, 64);
  return cell;
}

// Both ends of the range are included and the font's own order is kept. The pointers lead into
// `font.glyphs`, so the font must outlive the result and its vector must not change meanwhile.
std::vector<const Glyph*> ShownGlyphs(const Font& font, const Options& options) {
  std::vector<const Glyph*> shown;
  for (const Glyph& g : font.glyphs)
    if (g.code >= options.range.first && g.code <= options.range.second) shown.push_back(&g);
  return shown;
}

namespace {

// Pads to at least three digits and never shortens: 7 gives "007", 1234 stays "1234".
std::string Code3(std::uint32_t code) {
  std::string s = std::to_string(code);
  return s.size() >= 3 ? s : std::string(3 - s.size(), '0') + s;
}

// One line of one glyph: half blocks for rows y and y + 1, or "#" and "." for row y.
std::string GlyphLine(const Glyph& glyph, const Cell& cell, int y, bool utf8) {
  std::string out;
  for (int x = 0; x < cell.width; ++x) {
    const bool top = CellPixel(glyph, x, y, cell);
    if (!utf8) {
      out += top ? '#' : '.';
      continue;
    }
    // With an odd cell height the last call asks for the row just below the cell: a height of 15
    // ends with y = 14 and y + 1 = 15.
    const bool bottom = CellPixel(glyph, x, y + 1, cell);
    out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
  }
  return out;
}

}  // namespace

// Lays the glyphs out in groups of eight: a line of codes, then the pixel lines, each joined from
// the same row of the group's glyphs. All groups share one column width, so they line up below
// each other.
std::string RenderShow(const Font& font, const Options& options, bool utf8) {
  const Cell cell = ShowCell(font, options);
  const std::vector<const Glyph*> codes = ShownGlyphs(font, options);
  // Room for the cell or a three-digit code, whichever is wider, and a gap of two: a cell 8 wide
  // gives columns of 10.
  std::size_t column = static_cast<std::size_t>(std::max(cell.width, 3)) + 2;
  // A longer code widens the columns: ten digits turn 10 into 11. Without this the unsigned
  // `column - label.size()` below could wrap to a huge count.
  for (const Glyph* g : codes) column = std::max(column, Code3(g->code).size() + 1);
  std::string out;
  for (std::size_t first = 0; first < codes.size(); first += 8) {
    const std::size_t last = std::min(codes.size(), first + 8);
    std::string labels;
    for (std::size_t i = first; i < last; ++i) {
      const std::string label = Code3(codes[i]->code);
      // The group's last label gets no padding, so the line has no blanks at its end.
      labels += i + 1 < last ? label + std::string(column - label.size(), ' ') : label;
    }
    out += (first > 0 ? "\n" : "") + labels + "\n";
    // Half blocks cover two rows a line, so a cell 16 high takes 8 lines in UTF-8 and 16
    // otherwise.
    for (int y = 0; y < cell.height; y += utf8 ? 2 : 1) {
      std::string line;
      for (std::size_t i = first; i < last; ++i) {
        line += GlyphLine(*codes[i], cell, y, utf8);
        // Cannot go below zero, because `column` is at least the cell's width plus 2.
        if (i + 1 < last) line += std::string(column - static_cast<std::size_t>(cell.width), ' ');
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
  }
  return out;
}

namespace {

// Wide fields are read as 16 bits and the rest as one unsigned byte, except Thickness, which is
// signed: its byte 0xFD is shown as -3, not 253.
long FieldValue(const fontconv::FontDescriptor& d, fontconv::Field f) {
  const fontconv::FieldInfo& info = fontconv::Info(f);
  if (info.wide) return d.U16(info.offset);
  if (f == fontconv::Field::Thickness) return static_cast<std::int8_t>(d.bytes[info.offset]);
  return d.bytes[info.offset];
}

// The codes present as ranges: "0-127 160-255".
std::string CodeRanges(const Font& font) {
  std::vector<std::uint32_t> codes;
  codes.reserve(font.glyphs.size());
  for (const Glyph& g : font.glyphs) codes.push_back(g.code);
  // Both `unique` and the search for runs below need equal and neighbouring codes side by side.
  std::sort(codes.begin(), codes.end());
  // Glyphs sharing a code are listed once, so the ranges may cover fewer codes than there are
  // glyphs.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  // Code points as Unicode writes them, places in a code page in decimal.
  const bool unicode = std::any_of(font.glyphs.begin(), font.glyphs.end(), [](const Glyph& g) { return !g.byPosition; });
  const auto text = [unicode](std::uint32_t code) {
    if (!unicode) return std::to_string(code);
    // Large enough for any 32-bit code: "U+", eight digits and the closing NUL make 11.
    char hex[16];
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    return std::string(hex);
  };
  std::string out;
  // Each turn takes the longest run of consecutive codes and goes on behind it: 65, 66, 67 and 70
  // give "U+0041-U+0043 U+0046" in the Unicode form.
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t last = i;
    while (last + 1 < codes.size() && codes[last + 1] == codes[last] + 1) ++last;
    out += (out.empty() ? "" : " ") + text(codes[i]) + (last > i ? "-" + text(codes[last]) : "");
    i = last + 1;
  }
  return out.empty() ? "none" : out;
}

// Parts are added in a fixed order, as in "PSF2, gzip compressed, Unicode table with 3 sequences";
// the sequences are named only when there are some.
std::string FormatLine(const SourceInfo& s) {
  std::string format = s.format == Format::Psf ? "PSF" + std::to_string(s.psfVersion) : std::string(FormatName(s.format));
  if (s.format == Format::Screen || s.format == Format::Text || s.format == Format::Outline) format += " font";
  if (s.format == Format::LaserJet) format += " soft font";
  if (s.compressed) format += ", gzip compressed";
  if (s.format == Format::Psf)
    format += s.unicodeTable ? ", Unicode table" + (s.sequences ? " with " + Plural(s.sequences, "sequence", "sequences") : "")
                             : ", no Unicode table";
  return format;
}

// Where the glyphs' characters come from.
std::string CharactersLine(const SourceInfo& s, const std::string& codePage) {
  // A PSF font without a table leaves the switch and ends at the code page, as do the formats not
  // listed. BDF, PCF and outline fonts always return inside it, and a charset is named before the
  // plain Unicode answer.
  switch (s.format) {
    case Format::Psf:
      if (s.unicodeTable) return "Unicode, from the font's table";
      break;
    case Format::Bdf:
    case Format::Pcf:
    case Format::Outline:
      if (!s.charset.empty()) return "Unicode, through the font's charset " + s.charset;
      if (s.unicodeTable) return "Unicode, the font's codes";
      return s.format == Format::Outline ? "none (no Unicode character map)"
                                         : "none (" + Printable(s.registry.empty() ? "no registry" : s.registry) +
                                               " is no code page iconv knows)";
    default: break;
  }
  return "Unicode, through code page " + codePage + " (--codepage)";
}

}  // namespace

// The format, names and counts come from `s`, the code ranges and descriptor fields from `font`.
// The values start in column 14, so a new label has to be padded to 13 characters.
std::string RenderInfo(const std::string& path, const Font& font, const SourceInfo& s, const std::string& codePage) {
  std::string out = "file:        " + path + "\nformat:      " + FormatLine(s) + "\n";
  if (s.format == Format::Bdf || s.format == Format::Pcf || s.format == Format::Outline)
    out += "name:        " + Printable(s.name) + "\n";
  if (s.format == Format::Bdf || s.format == Format::Pcf)
    out += "encoding:    " + Printable(s.registry) + "\n";
  // The baseline as BaselinePos tells it: the last row above it, counted from 0 at the top.
  out += "cell:        " + (s.cell ? CellText(*s.cell) + ", baseline under row " + std::to_string(s.cell->ascent - 1)
                                  : std::string("none (each glyph has its own size)")) + "\n";
  std::string glyphs = std::to_string(s.stored);
  // The total is added only when it differs from the number stored, so an ordinary font shows a
  // single number.
  if (s.inFile != s.stored) glyphs += " of " + std::to_string(s.inFile) + " in the file";
  if (s.uncoded > 0) glyphs += ", " + std::to_string(s.uncoded) + " without a code";
  if (s.outside > 0) glyphs += ", " + std::to_string(s.outside) + " beyond the converter's codes 0 to 255";
  if (s.report.Rejected() > 0) glyphs += ", " + std::to_string(s.report.Rejected()) + " skipped as broken";
  out += "glyphs:      " + glyphs + "\ncodes:       " + CodeRanges(font) + "\n";
  out += "characters:  " + CharactersLine(s, codePage) + "\n";
  const fontconv::OutputDescriptor& d = font.store.output;
  // Lists the fields in the order of the Field enum. A value is marked "(computed)" when the store
  // has no active descriptor or that descriptor does not mark the field as present.
  for (std::size_t i = 0; i < fontconv::kFieldCount; ++i) {
    const auto f = static_cast<fontconv::Field>(i);
    const std::string key(fontconv::Info(f).key);
    // Key, colon and blanks fill 13 columns: a key of 6 letters gets 13 - 7 = 6 blanks. The limit
    // of 12 leaves at least one blank after a long key and keeps the unsigned subtraction from
    // wrapping.
    out += key + ":" + std::string(13 - std::min<std::size_t>(12, key.size() + 1), ' ') +
           std::to_string(FieldValue(d.descriptor, f)) +
           (!font.store.active || !font.store.active->present[i]
                ? " (computed)\n"
                : "\n");
  }
  // Only the sizes of these two byte blocks are shown, not their contents.
  out += "BEFORE:      " + Plural(d.before.size(), "byte", "bytes") + "\nBEHIND:      " + Plural(d.behind.size(), "byte", "bytes") + "\n";
  return out;
}

}  // namespace q19::font
