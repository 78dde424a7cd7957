// SPDX-License-Identifier: GPL-3.0-or-later
// The one context of kestrel: everything a command reads or changes, passed to every
// operation. Nothing of kestrel lives in globals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "chipio/chip_types.h"
#include "datafile/data_buffer.h"
#include "kestrel/kit/chip_texts.h"
#include "kestrel/kit/engine.h"
#include "kestrel/kit/printer.h"
#include "kestrel/kit/settings.h"
#include "kestrel/kit/supply_indicator.h"
#include "portio/port_bus.h"

namespace q19::textui {
class Console;
class Screen;
class Keyboard;
}  // namespace q19::textui

namespace q19::portio {
class Clock;
class Tone;
}  // namespace q19::portio

namespace q19::kestrel {

// The shell's shared colour entries. A colour display keeps these values; on any other
// display `Monochrome()` replaces them at start-up, and a few boxes change an entry for
// the rest of the run (the error box's label colour).
struct ShellColours {
  std::uint8_t label = 0x71;            // start window lines, status line labels
  std::uint8_t value = 0x74;            // status line values, every prompt's edit field
  std::uint8_t startHeader = 0x78;      // header of the start window
  std::uint8_t warningBody = 0x4E;      // " Warning " boxes: body and text
  std::uint8_t warningFrame = 0x4F;     // " Warning " boxes: frame and header
  std::uint8_t statusFill = 0x77;       // the 0xB2 fill of the status line
  std::uint8_t statusSeparator = 0x70;  // the separators of the status line
  std::uint8_t desktop = 0x13;          // the 0xB1 background pattern
  std::uint8_t dump = 0x02;             // buffer editor: dump lines
  std::uint8_t line = 0x30;             // buffer editor: current line
  std::uint8_t busyBody = 0x1F;         // busy note body and header (set as it opens)
  std::uint8_t busyFrame = 0x9F;        // busy note frame, blinking

  static ShellColours Monochrome();
};

inline constexpr std::uint8_t DesktopCharacter = 0xB1;

// What the command line chose for this run.
struct RunOptions {
  bool mono = false;               // --mono: monochrome attributes on any terminal
  std::string printerDestination;  // --printer=DEST: where the buffer listing goes
};

// How the program ends when it ends before "C. Quit": the window error, the fatal disk
// error, a signal. The main loop and every command stop as soon as `requested` is set;
// the settings are then not written.
struct ProgramEnd {
  bool requested = false;
  int exitCode = 0;
  std::string message;  // written to standard output once the terminal is restored
};

struct KestrelContext {
  // Pre: `console`, `bus` and `cardClock` outlive the context. The card's waits run on
  // `cardClock` (the emulator's clock, virtual under --fast), else on the console's.
  KestrelContext(textui::Console& console, portio::PortBus& bus, RunOptions options,
                 portio::Clock* cardClock = nullptr);

  textui::Console& console;
  RunOptions options;
  Printer printer{options.printerDestination};  // keeps a failure for the line at exit
  Settings settings;
  std::unique_ptr<DataBuffer> dataBuffer;  // allocated once at start-up, before the settings

  // Run-time state of the shell.
  bool Is8751 = false;             // ChipIndex is 7, kept in step with the chip type
  bool MenuRedrawPending = false;  // "B. Set protection" changed state; redraw once
  std::uint8_t CommandCode = 0;    // low byte of the key of the item last chosen
  std::uint8_t VppIndex = 0;       // row of VppTable; 0 at every start, not saved
  ChipRange Range;                 // the current chip command's range
  std::string EditText;            // the edit string every prompt presets
  ShellColours colours;
  bool IsColour = true;            // the display shows colours (fixed for the run)
  ProgramEnd end;

  SupplyIndicator indicator;  // the card's supply shown on the screen
  CardPorts card;             // over `bus`; told the chip type and the voltage as they change

  DataBuffer& Buffer() { return *dataBuffer; }
  const ChipTypeEntry& Chip() const { return ChipTypeAt(settings.ChipIndex); }
  const ChipTypeTexts& ChipTexts() const { return ChipTextsAt(settings.ChipIndex); }
  textui::Screen& Screen();
  textui::Keyboard& Keyboard();
  portio::Clock& Clock();
  portio::Tone& Tone();
  // True once the program is to end early (EndProgram, or a signal from the terminal):
  // every command returns at once.
  bool Ending() const;
};

// Sets the display for the run: IsColour, and on any display but a colour one the
// monochrome values of the shell's colours.
void ChooseDisplay(KestrelContext& ctx, bool colour);

// The chip type and the programming voltage, for the shell and the card at once.
void SetChipIndex(KestrelContext& ctx, std::uint8_t index);
void SetVppIndex(KestrelContext& ctx, std::uint8_t index);

// Asks the program to end with `exitCode`, printing `message` (if any) on standard output
// after the terminal is restored. The card is idled on the way out; nothing is saved.
void EndProgram(KestrelContext& ctx, int exitCode, std::string message = {});

}  // namespace q19::kestrel
