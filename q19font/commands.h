// SPDX-License-Identifier: GPL-3.0-or-later
// The subcommands as functions from parsed options to result values; the texts for people
// are made from those values by the Describe and Render functions, apart from the work.
#pragma once

#include <string>
#include <vector>

#include "q19font/source.h"
#include "q19font/options.h"
#include "q19font/target.h"

namespace q19::font {

enum class RunStatus {
  Done,
  SourceFailed,  // a source cannot be read: nothing written
  TargetExists,  // an existing target without --force: nothing written
  WriteFailed,   // the target cannot be written (the old one, if any, is as it was)
};

struct LoadResult {
  RunStatus status = RunStatus::Done;
  std::string failedPath;  // the source that failed
  std::string error;
  Font font;
  std::vector<SourceInfo> sources;  // one per input read, in order
  std::size_t layoutMissing = 0;    // --layout: characters of the page no source has a glyph for
};

// Reads every input in order into one font, merged as the converter merges its sources. A
// conversion to one of the converter's formats keeps only its glyphs of codes 0 to 255.
LoadResult LoadSources(const Options& options);

struct ConvertResult {
  RunStatus status = RunStatus::Done;
  std::string error;  // why the target was not written
  LoadResult load;
  Target target;
};

ConvertResult RunConvert(const Options& options);

// 0 done, 1 refused or failed.
int ExitStatus(RunStatus status);

// The lines for standard error: warnings about the sources, then the outcome.
std::vector<std::string> DescribeConvert(const Options& options, const ConvertResult& result);
std::vector<std::string> DescribeLoadFailure(const LoadResult& load);

// The glyphs of the range drawn for a terminal: eight to a row, each code above its glyph;
// with half blocks two pixel rows to a line, else a line of "#" and "." per pixel row.
std::string RenderShow(const Font& font, const Options& options, bool utf8);

// `codePage`: the page a source of codes only takes its characters from.
std::string RenderInfo(const std::string& path, const Font& font, const SourceInfo& source, const std::string& codePage);

// The glyphs `show` draws: those of the range, in the font's order.
std::vector<const Glyph*> ShownGlyphs(const Font& font, const Options& options);

// The cell `show` draws the glyphs in.
Cell ShowCell(const Font& font, const Options& options);

}  // namespace q19::font
