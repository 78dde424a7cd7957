// SPDX-License-Identifier: GPL-3.0-or-later
// The editor on the headless console: a context with a fresh buffer, a key script and a
// session whose data window stays open after the view level returns, so that a test can
// read the screen and the view as the editor left them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "kestrel/editor/editor_session.h"
#include "kestrel/kit/context.h"
#include "portio/port_bus.h"
#include "textui/console.h"

namespace q19::kestrel::testing_support {

class IdleBus final : public portio::PortBus {
 public:
  std::uint8_t In(std::uint16_t) override { return 0xFF; }
  void Out(std::uint16_t, std::uint8_t) override {}
};

class EditorFixture : public testing::Test {
 protected:
  explicit EditorFixture(bool colour = true) : console_(colour) {}

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-editor-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    RunOptions options;
    options.printerDestination = ListingPath().string();
    ctx_ = std::make_unique<KestrelContext>(console_, bus_, options);
    ctx_->dataBuffer = DataBuffer::AllocateBuffer();
    ChooseDisplay(*ctx_, console_.IsColour());
    ctx_->settings.ChipIndex = Chip271001;
    // Every message box that opens leaves its text here, and a watched run keeps the
    // screen as it stood when the script ran dry (the edit level still showing its cursor).
    console_.Screen().SetChangeHook([this] {
      if (watching_ && console_.ScriptedKeyboard().ReadsPastEnd() == readsBefore_) atScriptEnd_ = console_.Screen();
      if (console_.Screen().Cell(23, 1).ch != 0xD5) return;  // no box on rows 23 to 25
      const std::string row = console_.Screen().RowText(24);
      for (std::string_view text : {"Error in address", "Address is out of range", "Error in data"})
        if (row.find(text) != std::string::npos && (messages_.empty() || messages_.back() != text))
          messages_.emplace_back(text);
    });
  }
  void TearDown() override {
    console_.Screen().SetChangeHook({});
    session_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Byte a holds a & 0xFF in the first 0x100 bytes; the rest stays erased.
  void CountingBytes() {
    for (std::int32_t a = 0; a < 0x100; ++a) Buffer().PutBufferByte(a, static_cast<std::uint8_t>(a));
  }

  // Opens the editor as "4. Edit data" does, and leaves it open.
  void Open() {
    session_ = std::make_unique<EditorSession>(*ctx_);
    ASSERT_TRUE(StartBufferEditor(*session_));
  }
  void Press(std::initializer_list<textui::Key> keys) {
    for (const auto& key : keys) console_.ScriptedKeyboard().Push(key);
  }
  void Press(textui::Key key, int times) {
    for (int i = 0; i < times; ++i) console_.ScriptedKeyboard().Push(key);
  }
  void Type(std::string_view text) { console_.ScriptedKeyboard().Type(text); }
  // Runs the view level over the script; the script's end reads as Esc, which leaves
  // the edit level and then the view level.
  void Run() { RunViewLevel(*session_); }
  // Like Run, keeping the screen as the script's last key left it.
  void RunWatched() {
    watching_ = true;
    readsBefore_ = console_.ScriptedKeyboard().ReadsPastEnd();
    atScriptEnd_ = console_.Screen();
    Run();
    watching_ = false;
  }
  // True when the editor ended by itself, before the script ran dry.
  bool EndedByItself() { return console_.ScriptedKeyboard().ReadsPastEnd() == 0; }

  DataBuffer& Buffer() { return ctx_->Buffer(); }
  EditorView& View() { return session_->view; }
  textui::Screen& Screen() { return console_.Screen(); }
  const EditorColours& Colours() const { return session_->screen.Colours(); }
  std::filesystem::path ListingPath() const { return dir_ / "listing.txt"; }
  std::string Listing() const {
    std::ifstream in(ListingPath(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The interior of a view line as text (columns 10 to 79).
  std::string LineText(int line) { return Screen().RowText(line + 2).substr(9, 70); }
  std::string LineAddress(int line) { return LineText(line).substr(0, 5); }

  textui::HeadlessConsole console_;
  IdleBus bus_;
  std::unique_ptr<KestrelContext> ctx_;
  std::unique_ptr<EditorSession> session_;
  std::filesystem::path dir_;
  std::vector<std::string> messages_;
  bool watching_ = false;
  int readsBefore_ = 0;
  textui::Screen atScriptEnd_;
};

}  // namespace q19::kestrel::testing_support
