// SPDX-License-Identifier: GPL-3.0-or-later
#include "cardsim/card_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cardsim/image_name.h"
#include "portio/process_signals.h"
#include "portio/hardware_bus.h"

namespace q19::cardsim {

// Builds the card of a run, changes the chips in its socket and closes it again. Open checks the
// options, sets up the real or the emulated card and, for a trace, puts a recorder over its bus
// and a hook on the clock. PutChipIn and TakeChipOut keep the emulator's chip, its image file and
// the chip number in step. Close ends the run once, in an order that lets the emulator's late
// warnings reach the trace, and gathers the errors into one line.
struct SessionBuilder {
  static CardOpen Open(const CardOptions& options, portio::Clock& clock, FirstChip first);
  static std::string OpenEmulator(CardSession& session, const CardOptions& options,
                                  const portio::Clock& clock, FirstChip first, bool& imageCreated);
  static std::string OpenTrace(CardSession& session, const std::string& path, portio::Clock& clock, int& signal);
};

CardOpen SessionBuilder::Open(const CardOptions& options, portio::Clock& clock, FirstChip first) {
  if (std::string error = CheckCardOptions(options); !error.empty()) return {nullptr, error};
  std::unique_ptr<CardSession> session(new CardSession());
  bool imageCreated = false;
  if (options.card == CardChoice::Hardware) {
    portio::HardwareOpen hardware = portio::OpenHardwarePorts();
    if (!hardware.bus) return {nullptr, hardware.error};
    session->base_ = std::move(hardware.bus);
  } else if (std::string error = OpenEmulator(*session, options, clock, first, imageCreated);
             !error.empty()) {
    return {nullptr, error};
  }
  if (!options.trace.empty()) {
    int signal = 0;
    if (std::string error = OpenTrace(*session, options.trace, clock, signal); !error.empty()) {
      // With closed_ set the destructor skips Close(), so the one error the caller gets is the one
      // returned here. The image is removed only if this start made it; one that was there before
      // stays.
      session->closed_ = true;  // nothing of this run to keep
      if (imageCreated) ::unlink(session->imagePath_.c_str());
      return {nullptr, error, signal};
    }
  }
  return {std::move(session), {}};
}

std::string SessionBuilder::OpenEmulator(CardSession& session, const CardOptions& options,
                                         const portio::Clock& clock, FirstChip first,
                                         bool& imageCreated) {
  auto card = std::make_unique<EmulatedCard>(clock, std::nullopt, options.faults);
  // Taken before the move: base_ owns the card from then on and emulator_ only points at it.
  session.emulator_ = card.get();
  session.base_ = std::move(card);
  session.socketKind_ = options.socket;
  session.imagePattern_ = options.image;
  session.seed_ = options.seed;
  if (first == FirstChip::Later) return {};
  std::string error = session.PutChipIn(1);
  imageCreated = session.imageCreated_;
  return error;
}

std::string SessionBuilder::OpenTrace(CardSession& session, const std::string& path, portio::Clock& clock,
                                      int& signal) {
  // A FIFO's open waits for its reader: here, with the handlers in place, a wait that a
  // termination signal ends (the stream's own open would only fail or wait on).
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
    int reader = -1;
    // A signal that interrupts the wait without asking for termination leaves `signal` at 0, and
    // the open is tried again.
    while ((reader = ::open(path.c_str(), O_WRONLY | O_CLOEXEC)) < 0) {
      if (errno != EINTR) return "trace file " + path + ": " + std::strerror(errno);
      if ((signal = portio::ProcessSignals::Termination()) != 0) return "trace file " + path + ": no reader came";
    }
    // The first descriptor stays open until the stream has its own, so the reader does not find
    // the FIFO without a writer and take that for the end of the file.
    session.traceFile_.open(path, std::ios::out | std::ios::trunc);  // the reader is there: no wait
    ::close(reader);
  } else {
    session.traceFile_.open(path, std::ios::out | std::ios::trunc);
  }
  if (!session.traceFile_) return "trace file " + path + ": cannot be created";
  session.tracePath_ = path;
  session.traceFile_ << portio::kTraceHeader << '\n';
  session.recorder_ = std::make_unique<portio::RecordingPortBus>(*session.base_, clock);
  session.recorder_->WriteTo(&session.traceFile_, false);
  if (session.emulator_) {
    portio::RecordingPortBus* recorder = session.recorder_.get();
    session.emulator_->SetWarningSink(
        [recorder](const Warning& warning) { recorder->Note("warning " + warning.text); });
  }
  // `tail -f` on the trace shows every access up to the wait the program is in.
  CardSession* self = &session;
  session.clock_ = &clock;
  // The hook holds a plain pointer to the session, so Close() has to put the old hook back before
  // the session is gone. Until then the old hook still runs, after the flush.
  session.previousDelayHook_ = clock.SetDelayHook([self] {
    self->FlushTrace();
    if (self->previousDelayHook_) self->previousDelayHook_();
  });
  return {};
}

CardOpen OpenCard(const CardOptions& options, portio::Clock& clock, FirstChip first) {
  return SessionBuilder::Open(options, clock, first);
}

std::uint64_t ChipSeed(std::uint64_t seed, unsigned number) {
  if (number == 1) return seed;
  // splitmix64 of the pair: neighbouring numbers and seeds give unrelated chips.
  std::uint64_t x = seed ^ (std::uint64_t{number} * 0xD1B54A32D192ED03ull);
  // Unsigned 64-bit arithmetic wraps, so the overflow in these steps is well defined and the same
  // seed and number give the same result on every machine.
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::string CardSession::TakeChipOut() {
  chipNumber_ = 0;
  if (!emulator_) return {};
  // The chip taken out is destroyed at the end of this statement, before its image is closed
  // below: its cell writer points at that file.
  const bool hadChip = emulator_->TakeChipOut().has_value();
  if (recorder_ && hadChip) recorder_->Note("socket empty");
  std::string error = image_ ? image_->Close() : std::string();
  image_.reset();
  imagePath_.clear();
  imageCreated_ = false;
  return error;
}

std::string CardSession::PutChipIn(unsigned number) {
  if (chipNumber_ != 0) {
    if (std::string error = TakeChipOut(); !error.empty()) return error;
  }
  chipNumber_ = number;
  if (!emulator_ || !socketKind_) return {};
  std::vector<std::uint8_t> image;
  if (!imagePattern_.empty()) {
    const std::string path = ChipImageName(imagePattern_, number);
    ImageOpen open = OpenChipImage(path, *socketKind_);
    if (!open.error.empty()) {
      // The number goes back to 0 because the socket is empty; the next PutChipIn then has nothing
      // to take out first.
      chipNumber_ = 0;
      return open.error;
    }
    image = std::move(open.bytes);
    image_ = std::move(open.file);
    imagePath_ = path;
    imageCreated_ = open.created;
  }
  Chip chip(*socketKind_, std::move(image), ChipSeed(seed_, number));
  // The writer uses the file without owning it. image_ is declared before base_, so the emulator
  // and its chip are destroyed ahead of the file.
  if (ChipImageFile* file = image_.get())
    chip.SetCellWriter([file](std::uint32_t cell, std::uint8_t value) { file->WriteCell(cell, value); });
  emulator_->PutChipIn(std::move(chip));
  if (recorder_) recorder_->Note("chip " + std::to_string(number) + " in the socket");
  return {};
}

CardSession::~CardSession() {
  if (closed_) return;
  const std::string error = Close();
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
}

std::string CardSession::Close() {
  if (closed_) return {};
  closed_ = true;
  std::string errors;
  // Joins the errors met on the way: "a" and then "b" give "a; b", so a failed image does not hide
  // a failed trace.
  const auto add = [&errors](const std::string& error) {
    if (error.empty()) return;
    errors += errors.empty() ? error : "; " + error;
  };
  if (emulator_) emulator_->Finish();
  if (image_) add(image_->Close());
  if (clock_) clock_->SetDelayHook(std::move(previousDelayHook_));
  clock_ = nullptr;
  if (traceFile_.is_open()) {
    const bool failedBefore = traceErrno_ != 0 || !traceFile_;
    if (!failedBefore) traceFile_.flush();
    // The first cause found is kept, and EIO stands in when errno is 0, since strerror(0) would
    // name no failure.
    if (!traceFile_ && traceErrno_ == 0) traceErrno_ = errno != 0 ? errno : EIO;
    traceFile_.close();
    if (!traceFile_ && traceErrno_ == 0) traceErrno_ = errno != 0 ? errno : EIO;
    if (traceErrno_ != 0) add("trace file " + tracePath_ + ": write failed: " + std::strerror(traceErrno_));
  }
  return errors;
}

void CardSession::FlushTrace() {
  if (recorder_) recorder_->Flush();
}

std::string CardSession::TraceError() {
  // Without a trace there is nothing to fail, and after Close() the file is no longer open:
  // Close() has then returned any failure itself.
  if (!traceFile_.is_open()) return {};
  if (traceErrno_ == 0 && traceFile_.good()) return {};
  if (traceErrno_ == 0) traceErrno_ = errno != 0 ? errno : EIO;
  return "trace file " + tracePath_ + ": write failed: " + std::strerror(traceErrno_);
}

std::unique_ptr<portio::Clock> MakeRunClock(const CardOptions& options) {
  if (options.fast) return std::make_unique<portio::VirtualClock>();
  return std::make_unique<portio::SteadyClock>();
}

}  // namespace q19::cardsim
