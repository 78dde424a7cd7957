// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/program.h"

#include "fontconv/converter.h"
#include "fontconv/laserjet.h"
#include "fontconv/screen_font.h"
#include "fontconv/text_font.h"
#include "fontconv/texts.h"

namespace q19::fontconv {

namespace {

bool IsSwitchBlock(const std::string& arg) { return !arg.empty() && arg[0] == '/'; }

void Banner(Converter& cv) {
  cv.console.LineBreak();
  cv.console.Text(cv.build.title);
  cv.console.LineBreak();
  cv.console.Text(texts::kMakerNotice);
  cv.console.LineBreak();
}

void Usage(Converter& cv) {
  for (std::size_t i = 0; i < texts::kUsage.size(); ++i) {
    cv.console.LineBreak();
    if (i == texts::kUsageProgramLine)
      cv.console.Text(cv.build.usageProgram);
    else if (i == texts::kUsageCellLine)
      cv.console.Text(cv.build.usageCell);
    else if (i == texts::kUsageExampleLine)
      cv.console.Text(cv.build.usageExample);
    else
      cv.console.Text(texts::kUsage[i]);
  }
}

// Every block is checked before any file is touched; false after reporting a faulty one.
bool ValidateBlocks(Converter& cv, std::span<const std::string> args) {
  long number = 0;
  for (const std::string& arg : args) {
    if (!IsSwitchBlock(arg)) continue;
    ++number;
    SwitchState scratch;
    const std::string_view block = std::string_view(arg).substr(1);
    const SwitchParse parse = ParseSwitchBlock(block, scratch);
    if (parse.ok) continue;
    cv.console.LineBreak();
    cv.console.Text(texts::kSwitchFault);
    cv.console.Number(number);
    cv.console.Text(texts::kSwitchFaultTail);
    cv.console.Typed(block.substr(0, parse.shown));
    cv.console.Bell();
    cv.console.LineBreak();
    return false;
  }
  return true;
}

ScreenCell Cell(const Build& b) { return {b.cellWidth, b.cellHeight}; }

void WriteTarget(Converter& cv, const std::string& name) {
  switch (cv.switches.FormatToWrite()) {
    case WriteFormat::LaserJet: WriteLaserJetFont(cv, name); break;
    case WriteFormat::Text: WriteTextFont(cv, name); break;
    case WriteFormat::Screen: WriteScreenFont(cv, name, Cell(cv.build), cv.build.label); break;
    case WriteFormat::None: break;
  }
}

// True when the file's first bytes pass `looks`; the file is back at its start after it.
template <typename Looks>
bool StartsAs(InFile& file, Looks looks) {
  file.Mark();
  const bool yes = looks(file);
  file.Rewind();
  return yes;
}

// The format is recognised by content; a screen font has no signature and takes the rest.
// The file is opened once, so that a pipe is read as a disk file is.
void ReadSource(Converter& cv, const std::string& name) {
  auto file = InFile::Open(name);
  if (!file) {
    cv.store.readFailed = true;
    FileMessage(cv, name, texts::kNotFound);
    return;
  }
  if (StartsAs(*file, HasLaserJetHeader))
    ReadLaserJetFontFrom(cv, name, *file);
  else if (StartsAs(*file, LooksLikeTextFont))
    ReadTextFontFrom(cv, name, *file);
  else
    ReadScreenFontFrom(cv, name, *file, Cell(cv.build), cv.build.label);
  if (!cv.store.readFailed) MergeDescriptor(cv.store, cv.switches.I != 0);
}

}  // namespace

int RunConverter(const Build& build, std::span<const std::string> args, Console& console,
                 KeySource& keys) {
  Converter cv(build, console, keys);
  Banner(cv);
  if (args.empty()) {
    Usage(cv);
    return 1;
  }
  if (!ValidateBlocks(cv, args)) return 1;

  for (const std::string& arg : args) {
    if (IsSwitchBlock(arg)) {
      // A block without L, T or S also ends a write still waiting for its name: the next
      // file is then read.
      (void)ParseSwitchBlock(std::string_view(arg).substr(1), cv.switches);
      cv.switches.pendingWrite = cv.switches.FormatToWrite() != WriteFormat::None;
    } else if (cv.switches.pendingWrite) {
      cv.switches.pendingWrite = false;
      WriteTarget(cv, arg);
    } else {
      ReadSource(cv, arg);
    }
    cv.console.Flush();
  }
  return 0;
}

}  // namespace q19::fontconv
