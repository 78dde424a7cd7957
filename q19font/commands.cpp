// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19font/commands.h"

#include <algorithm>

#include "fontconv/glyph.h"
#include "q19font/files.h"

namespace q19::font {

namespace {

constexpr std::size_t kMaxSource = 64u << 20;

std::string Plural(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A path as the lines name it: "-" is standard input or output.
std::string Shown(const std::string& path, std::string_view dash) { return path == "-" ? std::string(dash) : path; }

// A text from a font file, with its control characters shown as "?": it must not drive the
// terminal.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string CellText(const Cell& c) { return std::to_string(c.width) + " x " + std::to_string(c.height); }

}  // namespace

int ExitStatus(RunStatus status) { return status == RunStatus::Done ? 0 : 1; }

LoadResult LoadSources(const Options& options) {
  LoadResult load;
  for (const std::string& path : options.inputs) {
    const ReadResult read = ReadWhole(path, kMaxSource);
    SourceResult source = read.bytes ? ReadSource(load.font, *read.bytes, options.height)
                                     : SourceResult{false, read.error, {}};
    if (!source.ok) {
      load.status = RunStatus::SourceFailed;
      load.failedPath = path;
      load.error = source.error;
      return load;
    }
    load.sources.push_back(std::move(source.info));
  }
  return load;
}

ConvertResult RunConvert(const Options& options) {
  ConvertResult result;
  result.load = LoadSources(options);
  result.status = result.load.status;
  if (result.status != RunStatus::Done) return result;
  const auto& slots = result.load.font.store.slots;
  if (options.to == Format::Bdf && std::none_of(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); })) {
    result.status = RunStatus::WriteFailed;
    result.error = "no glyph to write (a BDF font holds at least one)";
    return result;
  }
  result.target = EncodeTarget(result.load.font, {.format = options.to,
                                                  .height = options.height,
                                                  .psf2 = options.psf2,
                                                  .unicodeCp866 = options.unicodeCp866,
                                                  .gzip = options.gzip});
  if (result.target.failed) {
    result.status = RunStatus::WriteFailed;
    result.error = "out of memory";
    return result;
  }
  const WriteResult written = WriteWhole(options.output, result.target.bytes, options.force);
  if (written.status == WriteStatus::Exists) result.status = RunStatus::TargetExists;
  if (written.status == WriteStatus::Failed) {
    result.status = RunStatus::WriteFailed;
    result.error = written.error;
  }
  return result;
}

std::vector<std::string> DescribeLoadFailure(const LoadResult& load) {
  return {Shown(load.failedPath, "standard input") + ": " + load.error};
}

std::vector<std::string> DescribeConvert(const Options& options, const ConvertResult& result) {
  const LoadResult& load = result.load;
  if (result.status == RunStatus::SourceFailed) return {DescribeLoadFailure(load)[0] + "; nothing written"};
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < load.sources.size(); ++i) {
    const SourceInfo& s = load.sources[i];
    const std::string name = Shown(options.inputs[i], "standard input");
    for (const auto& e : s.report.events)
      if (e.kind != fontconv::CharacterEvent::Kind::Stored) lines.push_back(name + ": " + DescribeEvent(e));
    if (s.outside > 0)
      lines.push_back(name + ": " + Plural(s.outside, "glyph", "glyphs") + " without a code from 0 to 255 left out");
    if (s.cut > 0)
      lines.push_back(name + ": " + Plural(s.cut, "glyph", "glyphs") + " beyond the font's bounding box cut");
  }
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
  std::string line = target + ": ";
  line += t.format == Format::Psf ? "PSF" + std::to_string(t.psfVersion) : std::string(FormatName(t.format));
  line += options.gzip ? " (gzip), " : ", ";
  line += Plural(t.glyphs, "glyph", "glyphs");
  if (t.cell) line += " in " + CellText(*t.cell) + " cells";
  if (t.cut > 0) line += ", " + std::to_string(t.cut) + " larger than the cell cut to it";
  lines.push_back(line);
  return lines;
}

namespace {

// Show draws the cell of the cell formats; a font without one (LaserJet, text) gets a cell
// that holds its largest glyph, so that nothing is hidden.
Cell ShowCell(const Font& font, const Options& options) {
  if (font.cell || options.height) return TargetCell(font, {.format = Format::Psf, .height = options.height});
  Cell cell{1, 1, 1};
  for (const auto& slot : font.store.slots) {
    if (!slot) continue;
    const int width = fontconv::GlyphU16(*slot, fontconv::glyph::kWidth);
    cell.width = std::max(cell.width, width);
    if (width > 0) cell.height = std::max(cell.height, static_cast<int>(fontconv::GlyphU16(*slot, fontconv::glyph::kHeight)));
  }
  cell.width = std::min(cell.width, 64);
  cell.height = std::min(cell.height, 64);
  return cell;
}

std::string Code3(int code) {
  std::string s = std::to_string(code);
  return std::string(3 - s.size(), '0') + s;
}

// One line of one glyph: half blocks for rows y and y + 1, or "#" and "." for row y.
std::string GlyphLine(const Font& font, int code, const Cell& cell, int y, bool utf8) {
  std::string out;
  for (int x = 0; x < cell.width; ++x) {
    const bool top = CellPixel(font.store, code, x, y, cell);
    if (!utf8) {
      out += top ? '#' : '.';
      continue;
    }
    const bool bottom = CellPixel(font.store, code, x, y + 1, cell);
    out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
  }
  return out;
}

}  // namespace

std::string RenderShow(const Font& font, const Options& options, bool utf8) {
  const Cell cell = ShowCell(font, options);
  const std::size_t column = static_cast<std::size_t>(std::max(cell.width, 3)) + 2;
  std::vector<int> codes;
  for (int code = options.range.first; code <= options.range.second; ++code)
    if (font.store.slots[static_cast<std::size_t>(code)]) codes.push_back(code);
  std::string out;
  for (std::size_t first = 0; first < codes.size(); first += 8) {
    const std::size_t last = std::min(codes.size(), first + 8);
    std::string labels;
    for (std::size_t i = first; i < last; ++i) {
      const std::string label = Code3(codes[i]);
      labels += i + 1 < last ? label + std::string(column - label.size(), ' ') : label;
    }
    out += (first > 0 ? "\n" : "") + labels + "\n";
    for (int y = 0; y < cell.height; y += utf8 ? 2 : 1) {
      std::string line;
      for (std::size_t i = first; i < last; ++i) {
        line += GlyphLine(font, codes[i], cell, y, utf8);
        if (i + 1 < last) line += std::string(column - static_cast<std::size_t>(cell.width), ' ');
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out += line + "\n";
    }
  }
  return out;
}

namespace {

long FieldValue(const fontconv::FontDescriptor& d, fontconv::Field f) {
  const fontconv::FieldInfo& info = fontconv::Info(f);
  if (info.wide) return d.U16(info.offset);
  if (f == fontconv::Field::Thickness) return static_cast<std::int8_t>(d.bytes[info.offset]);
  return d.bytes[info.offset];
}

// The codes present as ranges: "0-127 160-255".
std::string CodeRanges(const fontconv::FontStore& store) {
  std::string out;
  for (int code = 0; code < 256;) {
    if (!store.slots[static_cast<std::size_t>(code)]) {
      ++code;
      continue;
    }
    int last = code;
    while (last + 1 < 256 && store.slots[static_cast<std::size_t>(last + 1)]) ++last;
    out += (out.empty() ? "" : " ") + std::to_string(code) + (last > code ? "-" + std::to_string(last) : "");
    code = last + 1;
  }
  return out.empty() ? "none" : out;
}

}  // namespace

std::string RenderInfo(const std::string& path, const Font& font, const SourceInfo& s) {
  std::string format = s.format == Format::Psf ? "PSF" + std::to_string(s.psfVersion) : std::string(FormatName(s.format));
  if (s.format == Format::Screen || s.format == Format::Text) format += " font";
  if (s.format == Format::LaserJet) format += " soft font";
  if (s.compressed) format += ", gzip compressed";
  if (s.format == Format::Psf)
    format += s.unicodeTable ? ", Unicode table" + (s.sequences ? " with " + Plural(s.sequences, "sequence", "sequences") : "")
                             : ", no Unicode table";
  std::string out = "file:        " + path + "\nformat:      " + format + "\n";
  if (s.format == Format::Bdf)
    out += "name:        " + Printable(s.bdfName) + "\nencoding:    " + Printable(s.bdfRegistry) + "\n";
  out += "cell:        " + (s.cell ? CellText(*s.cell) + ", baseline " + std::to_string(s.cell->ascent) + " rows down"
                                  : std::string("none (each glyph has its own size)")) + "\n";
  std::string glyphs = std::to_string(s.stored);
  if (s.inFile != s.stored) glyphs += " of " + std::to_string(s.inFile) + " in the file";
  if (s.outside > 0) glyphs += ", " + std::to_string(s.outside) + " without a code from 0 to 255";
  if (s.report.Rejected() > 0) glyphs += ", " + std::to_string(s.report.Rejected()) + " skipped as broken";
  out += "glyphs:      " + glyphs + "\ncodes:       " + CodeRanges(font.store) + "\n";
  const fontconv::OutputDescriptor& d = font.store.output;
  for (std::size_t i = 0; i < fontconv::kFieldCount; ++i) {
    const auto f = static_cast<fontconv::Field>(i);
    const std::string key(fontconv::Info(f).key);
    out += key + ":" + std::string(13 - std::min<std::size_t>(12, key.size() + 1), ' ') +
           std::to_string(FieldValue(d.descriptor, f)) +
           (!font.store.active || !font.store.active->present[i]
                ? " (computed)\n"
                : "\n");
  }
  out += "BEFORE:      " + Plural(d.before.size(), "byte", "bytes") + "\nBEHIND:      " + Plural(d.behind.size(), "byte", "bytes") + "\n";
  return out;
}

}  // namespace q19::font
