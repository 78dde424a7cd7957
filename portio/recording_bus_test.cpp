// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/recording_bus.h"

#include <gtest/gtest.h>

#include <sstream>

namespace q19::portio {
namespace {

// Answers each read with the low byte of the port, and keeps the last write.
class EchoBus final : public PortBus {
 public:
  // The cast drops the high byte: port 0x341 answers 0x41 and port 0x342 answers 0x42, so a value
  // in the record shows which port was read.
  std::uint8_t In(std::uint16_t port) override { return static_cast<std::uint8_t>(port); }
  void Out(std::uint16_t port, std::uint8_t value) override { last = {port, value}; }
  std::pair<std::uint16_t, std::uint8_t> last{};
};

TEST(RecordingPortBus, KeepsEveryAccessWithItsTimeAndPassesItOn) {
  VirtualClock clock;
  EchoBus echo;
  RecordingPortBus recorder(echo, clock);
  recorder.Out(kPortControl, 0x82);
  // The 20 milliseconds move the virtual clock to 20000 microseconds, which sets the read and the
  // note apart from the write at 0.
  clock.Delay(20);
  EXPECT_EQ(recorder.In(kPortB), 0x41);
  recorder.Note("warning something");
  EXPECT_EQ(echo.last, std::make_pair(kPortControl, std::uint8_t{0x82}));
  ASSERT_EQ(recorder.Accesses().size(), 2u);
  const PortAccess& read = recorder.Accesses()[1];
  EXPECT_EQ(read.atMicros, 20000);
  EXPECT_EQ(read.port, kPortB);
  EXPECT_EQ(read.direction, PortDirection::In);
  EXPECT_EQ(read.value, 0x41);
  ASSERT_EQ(recorder.Notes().size(), 1u);
  // Both accesses came before the note, so its place in the run can be rebuilt from the two
  // separate lists.
  EXPECT_EQ(recorder.Notes()[0].afterAccesses, 2u);
  EXPECT_EQ(FormatTraceLine(recorder.Accesses()[0]), "0 out 343 82");
  EXPECT_EQ(FormatTraceLine(read), "20000 in 341 41");
  EXPECT_EQ(FormatTraceLine(recorder.Notes()[0]), "20000 warning something");
}

TEST(RecordingPortBus, StreamsLinesWithoutKeepingThem) {
  VirtualClock clock;
  EchoBus echo;
  RecordingPortBus recorder(echo, clock);
  std::ostringstream stream;
  recorder.WriteTo(&stream, false);
  recorder.Out(kPortA, 0x0B);
  recorder.Note("note");
  recorder.In(kPortC);
  // The note stands between the two accesses, because each entry goes to the stream as it happens.
  EXPECT_EQ(stream.str(), "0 out 340 0B\n0 note\n0 in 342 42\n");
  EXPECT_TRUE(recorder.Accesses().empty());
  // Two and not three: a note is not an access, and the count goes on although the list stays
  // empty.
  EXPECT_EQ(recorder.AccessCount(), 2u);
}

}  // namespace
}  // namespace q19::portio
