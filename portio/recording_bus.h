// SPDX-License-Identifier: GPL-3.0-or-later
// A PortBus that keeps every access to the one beneath it, with the clock time, for tests
// and for the --trace file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "portio/clock.h"
#include "portio/port_bus.h"

namespace q19::portio {

enum class PortDirection : std::uint8_t { In, Out };

struct PortAccess {
  std::int64_t atMicros;  // clock time of the access
  std::uint16_t port;
  PortDirection direction;
  std::uint8_t value;     // the byte written, or the byte the port answered
};

// A line of its own between the accesses (an emulator warning).
struct TraceNote {
  std::int64_t atMicros;
  std::size_t afterAccesses;  // number of accesses recorded before it
  std::string text;
};

class RecordingPortBus final : public PortBus {
 public:
  // Pre: `inner` and `clock` outlive the recorder.
  RecordingPortBus(PortBus& inner, const Clock& clock) : inner_(inner), clock_(clock) {}

  // Also writes every entry as a trace line to `out` (null: none); with keepInMemory false
  // only the stream gets them, so a long run costs no memory.
  void WriteTo(std::ostream* out, bool keepInMemory);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  void Note(std::string_view text);
  // Sends what the stream holds on to its file, so a reader of the trace sees the run as
  // it goes (called whenever the program waits for a key or delays).
  void Flush();

  const std::vector<PortAccess>& Accesses() const { return accesses_; }
  const std::vector<TraceNote>& Notes() const { return notes_; }
  std::size_t AccessCount() const { return count_; }  // counted even when not kept
  void Clear();

 private:
  void Record(const PortAccess& access);

  PortBus& inner_;
  const Clock& clock_;
  std::ostream* stream_ = nullptr;
  bool keep_ = true;
  std::size_t count_ = 0;
  std::vector<PortAccess> accesses_;
  std::vector<TraceNote> notes_;
};

// The trace line formats: "<microseconds> out 342 0C", "<microseconds> in 341 FF" and
// "<microseconds> <note text>"; port and value in upper-case hexadecimal.
std::string FormatTraceLine(const PortAccess& access);
std::string FormatTraceLine(const TraceNote& note);
inline constexpr std::string_view kTraceHeader =
    "# Q19 card trace: time in microseconds, in/out, port, value (hexadecimal)";

}  // namespace q19::portio
