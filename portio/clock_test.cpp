// SPDX-License-Identifier: GPL-3.0-or-later
#include "portio/clock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "portio/tone.h"

namespace q19::portio {
namespace {

TEST(VirtualClock, AdvancesByEachDelayAndRunsTheHook) {
  VirtualClock clock;
  int hooks = 0;
  clock.SetDelayHook([&] { ++hooks; });
  clock.Delay(25);
  clock.Delay(1);
  EXPECT_EQ(clock.NowMicros(), 26000);
  EXPECT_EQ(clock.TotalDelayMs(), 26);
  EXPECT_EQ(hooks, 2);
}

TEST(VirtualClock, AHookGivesBackTheOneItReplaces) {
  // The terminal adds its screen flush to the trace's flush and puts it back at its end.
  VirtualClock clock;
  std::string calls;
  clock.SetDelayHook([&] { calls += 't'; });
  std::function<void()> previous = clock.SetDelayHook([&] {
    calls += 's';
    previous();
  });
  clock.Delay(1);
  clock.SetDelayHook(std::move(previous));
  clock.Delay(1);
  EXPECT_EQ(calls, "stt");
}

TEST(SteadyClock, NeverEndsADelayEarly) {
  SteadyClock clock;
  const auto before = clock.NowMicros();
  for (int i = 0; i < 5; ++i) clock.Delay(1);
  EXPECT_GE(clock.NowMicros() - before, 5000);
}

TEST(SteadyClock, TheHookRunsInsideTheDelayNotBeforeIt) {
  // A slow hook (a screen written out during a programming pulse) takes from the delay's
  // time: 3 ms of hook and a 3 ms delay end together after about 3 ms, not 6.
  SteadyClock clock;
  clock.SetDelayHook([] { ::usleep(3000); });
  const auto before = clock.NowMicros();
  clock.Delay(3);
  const auto waited = clock.NowMicros() - before;
  EXPECT_GE(waited, 3000);
  EXPECT_LT(waited, 5500);
}

TEST(SteadyClock, ASignalDuringTheSleepDoesNotShortenTheDelay) {
  // A handler that interrupts the sleep, again and again: each interruption only starts
  // the wait's next pass.
  struct sigaction quiet {}, previous {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  ASSERT_EQ(::sigaction(SIGALRM, &quiet, &previous), 0);
  const itimerval every200us{{0, 200}, {0, 200}};
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &every200us, nullptr);
  SteadyClock clock;
  const auto before = clock.NowMicros();
  clock.Delay(20);
  const auto waited = clock.NowMicros() - before;
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &previous, nullptr);
  EXPECT_GE(waited, 20000);
}

TEST(RecordingTone, KeepsFrequencyAndTime) {
  VirtualClock clock;
  RecordingTone tone(clock);
  tone.Sound(440);
  clock.Delay(100);
  tone.NoSound();
  ASSERT_EQ(tone.Events().size(), 2u);
  EXPECT_EQ(tone.Events()[0].hz, 440u);
  EXPECT_EQ(tone.Events()[1].atMicros, 100000);
  EXPECT_EQ(tone.Events()[1].hz, 0u);
}

}  // namespace
}  // namespace q19::portio
