// SPDX-License-Identifier: GPL-3.0-or-later
// For the tests of the load and save commands: kestrel on the headless console with a
// scratch folder, the answers typed into the prompts, and every screen seen at a key.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/test_support.h"
#include "kestrel/buffer/file_commands.h"
#include "kestrel/kit/engine.h"
#include "kestrel/kit/kestrel_test_support.h"
#include "textui/console.h"

// The data file tests' scratch folders and patterns serve the file command tests too.
namespace q19::kestrel::testing {
using datafile::testing::BufferBytes;
using datafile::testing::EndlessReader;
using datafile::testing::PatternBuffer;
using datafile::testing::PatternByte;
using datafile::testing::PatternBytes;
using datafile::testing::ReadFile;
using datafile::testing::ScratchDir;
using datafile::testing::WriteFile;
}  // namespace q19::kestrel::testing

namespace q19::kestrel::testing {

class FileCommandRig {
 public:
  explicit FileCommandRig(const TestSetup& setup = {}, bool hex = false) : k(setup) {
    k.ctx.settings.FileFormat = hex ? 1 : 0;
    k.OnKey([this](const textui::Screen& screen) { screens.push_back(screen.DumpText()); });
  }

  // Each answer is typed and ended with Enter; an empty one keeps the preset.
  void Answer(std::initializer_list<std::string_view> answers) {
    for (std::string_view text : answers) {
      k.Type(text);
      k.Press(textui::keys::kEnter);
    }
  }
  LoadEnd Load(LoadMode mode = LoadMode::AllBytes) { return LoadDataFile(k.ctx, mode); }
  void Save() { SaveDataFile(k.ctx); }

  // True when some screen that the program waited on showed `text` on screen row `row`.
  bool Saw(int row, std::string_view text) const {
    for (const std::string& screen : screens) {
      if (RowOf(screen, row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The error box's message, if one was shown.
  bool SawError(std::string_view text) const { return Saw(23, " Error ") && Saw(24, text); }
  std::size_t OpenWindows() { return k.ctx.console.Windows().size(); }
  const DataBuffer& Buffer() { return k.ctx.Buffer(); }
  std::string DataFileNameText() const { return k.ctx.settings.DataFileNameText(); }

  TestKestrel k;
  ScratchDir dir;
  std::vector<std::string> screens;

 private:
  static std::string RowOf(const std::string& screen, int row) {
    std::size_t start = 0;
    for (int r = 1; r < row && start != std::string::npos; ++r) {
      start = screen.find('\n', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return {};
    return screen.substr(start, screen.find('\n', start) - start);
  }
};

}  // namespace q19::kestrel::testing
