// SPDX-License-Identifier: GPL-3.0-or-later
// The card of one run, as the options choose it: the real card or the emulated one with
// its socket, image and faults, under a recorder when --trace is given.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cardsim/card_options.h"
#include "cardsim/chip_image.h"
#include "cardsim/emulated_card.h"
#include "portio/clock.h"
#include "portio/port_bus.h"
#include "portio/recording_bus.h"

namespace q19::cardsim {

class CardSession {
 public:
  CardSession(const CardSession&) = delete;
  CardSession& operator=(const CardSession&) = delete;
  // Closes the run if Close() was not called; an error then goes to standard error.
  ~CardSession();

  // What the program drives.
  portio::PortBus& Bus() { return recorder_ ? *recorder_ : *base_; }
  EmulatedCard* Emulator() { return emulator_; }            // null for the real card
  portio::RecordingPortBus* Recorder() { return recorder_.get(); }  // null without --trace

  // Between the chips of a run: the chip taken out (its image closed) and the socket
  // left empty, then chip `number` put in, its image named by the --socket IMAGE and
  // created erased when missing, with the faults of the options and its ChipSeed. On the real card
  // the user changes the chip; these only count. Return "" or an error line.
  std::string TakeChipOut();
  std::string PutChipIn(unsigned number);
  unsigned ChipNumber() const { return chipNumber_; }  // the chip last put in; 0 once taken out

  // Sends the trace lines held in memory to the trace file. The session does so itself at
  // every delay of the program's clock; the program calls it when it waits for a key.
  void FlushTrace();
  // "" while the trace file takes what is written to it; once a write failed (its reader
  // left a FIFO or a pipe, the disk is full), the line that names it. The program then
  // ends its job as a file error, with the card idled.
  std::string TraceError();

  // The end of the run: the emulator's last warnings, the chip image closed (it holds
  // every programmed byte already), the trace file closed. Returns "" or an error line
  // for the caller to print.
  std::string Close();

 private:
  friend struct SessionBuilder;
  CardSession() = default;

  std::unique_ptr<ChipImageFile> image_;    // null = the chip is not kept
  std::unique_ptr<portio::PortBus> base_;   // the real card or the emulator
  EmulatedCard* emulator_ = nullptr;        // base_ when emulated
  std::string imagePath_;                   // of the chip in the socket; "" = not kept
  bool imageCreated_ = false;               // that image is new, made erased for this run
  std::optional<ChipKind> socketKind_;      // the kind of every chip put in; none = empty socket
  std::string imagePattern_;                // --socket IMAGE, with its chip number field
  std::uint64_t seed_ = 1;
  unsigned chipNumber_ = 0;
  std::string tracePath_;
  std::ofstream traceFile_;
  int traceErrno_ = 0;                      // why the trace file failed; 0 = it has not
  std::unique_ptr<portio::RecordingPortBus> recorder_;
  portio::Clock* clock_ = nullptr;          // the program's, while our delay hook is on it
  std::function<void()> previousDelayHook_;
  bool closed_ = false;
};

// Whether chip 1 is in the socket once the card is open (a single job, kestrel) or the
// socket stays empty until the program puts a chip in (a production run, whose first chip
// may never come: its image is made only when it does).
enum class FirstChip : std::uint8_t { InSocket, Later };

// The cell seed of chip `number` of a run. Chip 1 takes --seed itself, so a single job's
// chip and a run's first chip are the same chip; every other number has one of its own,
// so the chips of a run need different pulses, and a run (or one resumed at chip N)
// repeats exactly.
std::uint64_t ChipSeed(std::uint64_t seed, unsigned number);

struct CardOpen {
  std::unique_ptr<CardSession> session;  // null on failure
  std::string error;                     // one line; the caller prints it and ends with status 1
  int signal = 0;                        // a termination signal ended the wait for a FIFO's reader
};

// Pre: `clock` is the program's clock and outlives the session. Checks the options
// together, opens the card and, with FirstChip::InSocket, chip 1's image (creating it
// erased when missing), and creates the trace file; a start that fails leaves no new
// image behind.
CardOpen OpenCard(const CardOptions& options, portio::Clock& clock, FirstChip first = FirstChip::InSocket);

// The program's clock: virtual under --fast, real otherwise.
std::unique_ptr<portio::Clock> MakeRunClock(const CardOptions& options);

}  // namespace q19::cardsim
