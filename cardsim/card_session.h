// The card of one run, as the options choose it: the real card or the emulated one with
// its socket, image and faults, under a recorder when --trace is given.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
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
  // Closes the run if close() was not called; an error then goes to standard error.
  ~CardSession();

  // What the program drives.
  portio::PortBus& bus() { return recorder_ ? *recorder_ : *base_; }
  EmulatedCard* emulator() { return emulator_; }            // null for the real card
  portio::RecordingPortBus* recorder() { return recorder_.get(); }  // null without --trace

  // Sends the trace lines held in memory to the trace file. The session does so itself at
  // every delay of the program's clock; the program calls it when it waits for a key.
  void flushTrace();

  // The end of the run: the emulator's last warnings, the chip image closed (it holds
  // every programmed byte already), the trace file closed. Returns "" or an error line
  // for the caller to print.
  std::string close();

 private:
  friend struct SessionBuilder;
  CardSession() = default;

  std::unique_ptr<ChipImageFile> image_;    // null = the chip is not kept
  std::unique_ptr<portio::PortBus> base_;   // the real card or the emulator
  EmulatedCard* emulator_ = nullptr;        // base_ when emulated
  std::string tracePath_;
  std::ofstream traceFile_;
  std::unique_ptr<portio::RecordingPortBus> recorder_;
  portio::Clock* clock_ = nullptr;          // the program's, while our delay hook is on it
  std::function<void()> previousDelayHook_;
  bool closed_ = false;
};

struct CardOpen {
  std::unique_ptr<CardSession> session;  // null on failure
  std::string error;                     // one line; the caller prints it and ends with status 1
};

// Pre: `clock` is the program's clock and outlives the session. Checks the options
// together, opens the card and the chip image (creating it erased when missing), and
// creates the trace file; a start that fails leaves no new image behind.
CardOpen openCard(const CardOptions& options, portio::Clock& clock);

// The program's clock: virtual under --fast, real otherwise.
std::unique_ptr<portio::Clock> makeRunClock(const CardOptions& options);

}  // namespace q19::cardsim
