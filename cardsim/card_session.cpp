#include "cardsim/card_session.h"

#include <cstdio>

#include "cardsim/chip_image.h"
#include "cardsim/image_name.h"
#include "portio/hardware_bus.h"

namespace q19::cardsim {

struct SessionBuilder {
  static CardOpen open(const CardOptions& options, const portio::Clock& clock);
  static std::string openEmulator(CardSession& session, const CardOptions& options,
                                  const portio::Clock& clock);
  static std::string openTrace(CardSession& session, const std::string& path,
                               const portio::Clock& clock);
};

CardOpen SessionBuilder::open(const CardOptions& options, const portio::Clock& clock) {
  if (std::string error = checkCardOptions(options); !error.empty()) return {nullptr, error};
  std::unique_ptr<CardSession> session(new CardSession());
  if (options.card == CardChoice::Hardware) {
    portio::HardwareOpen hardware = portio::openHardwarePorts();
    if (!hardware.bus) return {nullptr, hardware.error};
    session->base_ = std::move(hardware.bus);
  } else if (std::string error = openEmulator(*session, options, clock); !error.empty()) {
    return {nullptr, error};
  }
  if (!options.trace.empty()) {
    if (std::string error = openTrace(*session, options.trace, clock); !error.empty()) {
      session->closed_ = true;  // nothing of this run to keep
      return {nullptr, error};
    }
  }
  return {std::move(session), {}};
}

std::string SessionBuilder::openEmulator(CardSession& session, const CardOptions& options,
                                         const portio::Clock& clock) {
  auto card = std::make_unique<EmulatedCard>(clock, std::nullopt, options.faults);
  session.emulator_ = card.get();
  session.base_ = std::move(card);
  session.socketKind_ = options.socket;
  session.imagePattern_ = options.image;
  session.seed_ = options.seed;
  return session.putChipIn(1);
}

std::string SessionBuilder::openTrace(CardSession& session, const std::string& path,
                                      const portio::Clock& clock) {
  session.traceFile_.open(path, std::ios::out | std::ios::trunc);
  if (!session.traceFile_) return "trace file " + path + ": cannot be created";
  session.tracePath_ = path;
  session.traceFile_ << portio::kTraceHeader << '\n';
  session.recorder_ = std::make_unique<portio::RecordingPortBus>(*session.base_, clock);
  session.recorder_->writeTo(&session.traceFile_, false);
  if (session.emulator_) {
    portio::RecordingPortBus* recorder = session.recorder_.get();
    session.emulator_->setWarningSink(
        [recorder](const Warning& warning) { recorder->note("warning " + warning.text); });
  }
  return {};
}

CardOpen openCard(const CardOptions& options, const portio::Clock& clock) {
  return SessionBuilder::open(options, clock);
}

std::string CardSession::takeChipOut() {
  chipNumber_ = 0;
  if (!emulator_) return {};
  std::optional<Chip> chip = emulator_->takeChipOut();
  if (recorder_ && chip) recorder_->note("socket empty");
  std::string error;
  if (chip && !imagePath_.empty() && chip->modified()) error = saveChipImage(imagePath_, chip->fileImage());
  imagePath_.clear();
  return error;
}

std::string CardSession::putChipIn(unsigned number) {
  if (chipNumber_ != 0) {
    if (std::string error = takeChipOut(); !error.empty()) return error;
  }
  chipNumber_ = number;
  if (!emulator_ || !socketKind_) return {};
  std::vector<std::uint8_t> image;
  std::string path;
  if (!imagePattern_.empty()) {
    path = chipImageName(imagePattern_, number);
    ImageLoad load = loadChipImage(path, *socketKind_);
    if (!load.error.empty()) {
      chipNumber_ = 0;
      return load.error;
    }
    image = std::move(load.bytes);
  }
  emulator_->putChipIn(Chip(*socketKind_, std::move(image), seed_));
  imagePath_ = std::move(path);
  if (recorder_) recorder_->note("chip " + std::to_string(number) + " in the socket");
  return {};
}

CardSession::~CardSession() {
  if (closed_) return;
  const std::string error = close();
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
}

std::string CardSession::close() {
  if (closed_) return {};
  closed_ = true;
  std::string errors;
  const auto add = [&errors](const std::string& error) {
    if (error.empty()) return;
    errors += errors.empty() ? error : "; " + error;
  };
  if (emulator_) {
    emulator_->finish();
    const Chip* chip = emulator_->chip();
    if (chip && !imagePath_.empty() && chip->modified()) add(saveChipImage(imagePath_, chip->fileImage()));
  }
  if (traceFile_.is_open()) {
    traceFile_.close();
    if (!traceFile_) add("trace file " + tracePath_ + ": write failed");
  }
  return errors;
}

std::unique_ptr<portio::Clock> makeRunClock(const CardOptions& options) {
  if (options.fast) return std::make_unique<portio::VirtualClock>();
  return std::make_unique<portio::SteadyClock>();
}

}  // namespace q19::cardsim
