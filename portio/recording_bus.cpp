// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/recording_bus.h"

#include <cinttypes>
#include <cstdio>

namespace q19::portio {
namespace {

// Writes the access line without its line end; returns its length.
int FormatAccess(char (&line)[48], const PortAccess& access) {
  // The longest line is a 20-character time, " out ", a port of four digits, a space and two value
  // digits, 32 characters in all. It fits the 48 bytes with its terminator, so the length snprintf
  // returns is the length stored.
  const int n = std::snprintf(line, sizeof line, "%" PRId64 " %s %03X %02X", access.atMicros,
                              access.direction == PortDirection::In ? "in" : "out",
                              static_cast<unsigned>(access.port),
                              static_cast<unsigned>(access.value));
  return n < 0 ? 0 : n;
}

}  // namespace

void RecordingPortBus::WriteTo(std::ostream* out, bool keepInMemory) {
  stream_ = out;
  keep_ = keepInMemory;
}

std::uint8_t RecordingPortBus::In(std::uint16_t port) {
  const std::uint8_t value = inner_.In(port);
  // The value is known only once the read has returned, so a Note made while the inner bus answers
  // comes before this entry, the reverse of Out.
  Record({clock_.NowMicros(), port, PortDirection::In, value});
  return value;
}

void RecordingPortBus::Out(std::uint16_t port, std::uint8_t value) {
  // Recorded before it reaches the card, so a warning the write causes follows it.
  Record({clock_.NowMicros(), port, PortDirection::Out, value});
  inner_.Out(port, value);
}

void RecordingPortBus::Note(std::string_view text) {
  // Takes its place from count_ and not from accesses_.size(), which stays 0 when nothing is kept
  // in memory.
  TraceNote entry{clock_.NowMicros(), count_, std::string(text)};
  if (stream_) *stream_ << FormatTraceLine(entry) << '\n';
  if (keep_) notes_.push_back(std::move(entry));
}

void RecordingPortBus::Flush() {
  if (stream_) stream_->flush();
}

void RecordingPortBus::Clear() {
  accesses_.clear();
  notes_.clear();
  // The stream and the keep setting stay as they are, so recording goes on and the next access is
  // counted as 1.
  count_ = 0;
}

void RecordingPortBus::Record(const PortAccess& access) {
  ++count_;
  if (stream_) {
    char line[48];
    const int n = FormatAccess(line, access);
    stream_->write(line, n);
    stream_->put('\n');
  }
  if (keep_) accesses_.push_back(access);
}

std::string FormatTraceLine(const PortAccess& access) {
  char line[48];
  return std::string(line, static_cast<std::size_t>(FormatAccess(line, access)));
}

std::string FormatTraceLine(const TraceNote& note) {
  return std::to_string(note.atMicros) + " " + note.text;
}

}  // namespace q19::portio
