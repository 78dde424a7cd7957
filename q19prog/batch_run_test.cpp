// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace q19::q19prog {
namespace {

// A station that plays the user's answers and the chips' results from a script and writes
// down every call.
class ScriptedStation final : public BatchStation {
 public:
  // Once these run out, WaitForChip answers EndOfInput, so a script that is too short still ends
  // the run instead of looping forever.
  std::deque<ChipWait> waits;    // the user's answers, one per wait
  std::deque<bool> results;      // pass or fail of each chip programmed; pass when empty
  unsigned interruptDuring = 0;  // the chip during which a signal comes; 0 = none
  // Any text here ends the run at its first chip, before Program is called.
  std::string insertError;       // for every insert
  std::string reportError;       // for every report
  // RunBatch asks for this only after Report, so the chip it follows is already counted and
  // reported.
  std::string cardError;         // after every chip
  // Interrupted and CardError leave no entry, so comparisons with this list say nothing about when
  // they are asked.
  std::vector<std::string> calls;

  std::string Release() override {
    calls.push_back("release");
    return {};
  }
  ChipWait WaitForChip(unsigned number) override {
    calls.push_back("wait " + std::to_string(number));
    if (waits.empty()) return ChipWait::EndOfInput;
    const ChipWait wait = waits.front();
    waits.pop_front();
    return wait;
  }
  std::string Insert(unsigned number) override {
    calls.push_back("insert " + std::to_string(number));
    return insertError;
  }
  ChipRecord Program(unsigned number) override {
    calls.push_back("program " + std::to_string(number));
    ChipRecord chip;
    chip.number = number;
    // The result is read before it is popped, and an empty script counts as a pass.
    chip.passed = results.empty() || results.front();
    if (!results.empty()) results.pop_front();
    // The signal overrides the scripted result, which has been used up by now: with results {true}
    // and interruptDuring 1, chip 1 still fails.
    if (number == interruptDuring) {
      // Nothing sets this back, so a station that has seen a signal cannot serve a second run.
      signalled_ = true;
      chip.passed = false;
      chip.reason = "interrupted";
    }
    return chip;
  }
  bool Interrupted() const override { return signalled_; }
  std::string CardError() const override { return cardError; }
  std::string Report(const ChipRecord& chip, const BatchTotals& totals) override {
    // The totals go into the entry to show that a chip is counted before it is reported: chip 1
    // passing gives "report 1 1 passed, 0 failed".
    calls.push_back("report " + std::to_string(chip.number) + " " + totals.Text());
    return reportError;
  }

 private:
  bool signalled_ = false;
};

using Calls = std::vector<std::string>;

// The defaults match those of BatchLimits, so a test spells out only the limits it is about.
BatchLimits Limits(std::optional<unsigned> count, bool stopOnFail = false, unsigned first = 1,
                   std::optional<unsigned> last = std::nullopt) {
  BatchLimits limits;
  limits.count = count;
  limits.stopOnFail = stopOnFail;
  limits.first = first;
  limits.last = last;
  return limits;
}

TEST(BatchRun, TheCardIsReleasedBeforeEveryWaitAndTheTotalsRun) {
  ScriptedStation station;
  station.waits = {ChipWait::ChipIn, ChipWait::ChipIn, ChipWait::ChipIn, ChipWait::Stop};
  station.results = {true, false, true};
  // Empty limits set no count and no last number, so here only the fourth answer, Stop, ends the
  // run.
  const BatchOutcome outcome = RunBatch({}, station);
  EXPECT_EQ(outcome.end, BatchEnd::Stopped);
  EXPECT_EQ(outcome.totals.Text(), "2 passed, 1 failed");
  // The 130 would come back only for an interrupted run; this one stopped with a failed chip,
  // hence 1.
  EXPECT_EQ(BatchExitStatus(outcome, 130), 1);
  EXPECT_EQ(station.calls,
            (Calls{"release", "wait 1", "insert 1", "program 1", "report 1 1 passed, 0 failed", "release",
                   "wait 2", "insert 2", "program 2", "report 2 1 passed, 1 failed", "release", "wait 3",
                   "insert 3", "program 3", "report 3 2 passed, 1 failed", "release", "wait 4"}));
}

TEST(BatchRun, EachWayToEnd) {
  struct Case {
    const char* name;
    BatchLimits limits;
    // Many rows script more ChipIn answers than the run should use, so a run that misses its limit
    // programs too many chips and fails the `chips` check.
    std::deque<ChipWait> waits;
    std::deque<bool> results;
    unsigned interruptDuring;
    BatchEnd end;
    unsigned chips;  // programmed
    int status;
    // A run that ends on the answer to a wait stops at "wait N", because the release came just
    // before it. An end after a chip, or at a limit checked before the wait, leaves "release"
    // last.
    const char* lastCall;
  };
  const ChipWait in = ChipWait::ChipIn;
  // The rows at the highest unsigned number pin the order of the checks. After that chip ++number
  // wraps to 0, which is below `first`, so the run ends with NoChipNumberLeft and status 2. With a
  // count of 1 the count is checked first, so the same chip ends it with CountReached and status
  // 0. The row with count 2 and last 2 does the same for `last`.
  const Case cases[] = {
      {"count", Limits(2), {in, in, in}, {}, 0, BatchEnd::CountReached, 2, 0, "release"},
      {"q first: no chip at all", {}, {ChipWait::Stop}, {}, 0, BatchEnd::Stopped, 0, 1, "wait 1"},
      {"no input: no chip at all", {}, {}, {}, 0, BatchEnd::EndOfInput, 0, 1, "wait 1"},
      {"end of input", {}, {in}, {}, 0, BatchEnd::EndOfInput, 1, 0, "wait 2"},
      {"end of input short of the count", Limits(3), {in, in}, {}, 0, BatchEnd::EndOfInput, 2, 1, "wait 3"},
      {"q short of the count", Limits(2), {in, ChipWait::Stop}, {}, 0, BatchEnd::Stopped, 1, 1, "wait 2"},
      {"the count from --first", Limits(2, false, 41), {in, in, in}, {}, 0, BatchEnd::CountReached, 2, 0, "release"},
      {"the serial numbers run out",
       Limits(std::nullopt, false, 1, 2),
       {in, in, in},
       {},
       0,
       BatchEnd::NoNumberLeft,
       2,
       2,
       "release"},
      {"the chip numbers run out",
       Limits(std::nullopt, false, std::numeric_limits<unsigned>::max()),
       {in, in},
       {},
       0,
       BatchEnd::NoChipNumberLeft,
       1,
       2,
       "release"},
      {"the count reached at the highest number",
       Limits(1, false, std::numeric_limits<unsigned>::max()),
       {in, in},
       {},
       0,
       BatchEnd::CountReached,
       1,
       0,
       "release"},
      {"the count ends before the numbers do", Limits(2, false, 1, 2), {in, in, in}, {}, 0, BatchEnd::CountReached, 2,
       0, "release"},
      {"end of input after a failure", {}, {in}, {false}, 0, BatchEnd::EndOfInput, 1, 1, "wait 2"},
      {"stop on fail",
       Limits(std::nullopt, true),
       {in, in, in},
       {true, false},
       0,
       BatchEnd::FailedChip,
       2,
       1,
       "release"},
      {"a failure goes on",
       Limits(3),
       {in, in, in},
       {false, true, true},
       0,
       BatchEnd::CountReached,
       3,
       1,
       "release"},
      {"signal while waiting",
       {},
       {in, ChipWait::Interrupted},
       {},
       0,
       BatchEnd::Interrupted,
       1,
       130,
       "wait 2"},
      {"signal during a chip", {}, {in, in, in}, {}, 2, BatchEnd::Interrupted, 2, 130, "release"},
      {"input unreadable", {}, {ChipWait::Failed}, {}, 0, BatchEnd::FileError, 0, 3, "wait 1"},
  };
  for (const Case& c : cases) {
    // Each case needs its own station: a run uses up the scripts, and both the call list and the
    // signal flag would carry over.
    ScriptedStation station;
    station.waits = c.waits;
    station.results = c.results;
    station.interruptDuring = c.interruptDuring;
    const BatchOutcome outcome = RunBatch(c.limits, station);
    EXPECT_EQ(outcome.end, c.end) << c.name;
    EXPECT_EQ(outcome.totals.passed + outcome.totals.failed, c.chips) << c.name;
    EXPECT_EQ(BatchExitStatus(outcome, 130), c.status) << c.name;
    // back() needs at least one entry, which holds because RunBatch calls Release before it checks
    // anything.
    EXPECT_EQ(station.calls.back(), c.lastCall) << c.name;
  }
}

TEST(BatchRun, AResumedRunNumbersItsChipsFromTheFirst) {
  ScriptedStation station;
  // Two answers for an open-ended run: chips 41 and 42 are programmed, and the third wait finds
  // the script empty and ends it at "wait 43".
  station.waits = {ChipWait::ChipIn, ChipWait::ChipIn};
  const BatchOutcome outcome = RunBatch(Limits(std::nullopt, false, 41), station);
  EXPECT_EQ(outcome.end, BatchEnd::EndOfInput);
  EXPECT_EQ(station.calls,
            (Calls{"release", "wait 41", "insert 41", "program 41", "report 41 1 passed, 0 failed", "release",
                   "wait 42", "insert 42", "program 42", "report 42 2 passed, 0 failed", "release", "wait 43"}));
}

TEST(BatchRun, ACardOrLogErrorEndsTheRunWithTheCardReleased) {
  ScriptedStation card;
  card.waits = {ChipWait::ChipIn};
  card.insertError = "chip image c1.bin: 5 bytes, but a 27512 holds 65536";
  BatchOutcome outcome = RunBatch({}, card);
  EXPECT_EQ(outcome.end, BatchEnd::CardError);
  EXPECT_EQ(outcome.error, card.insertError);
  EXPECT_EQ(BatchExitStatus(outcome, 130), 4);
  // The failed insert leaves no program or report entry, and the second release comes from the
  // cleanup after the chip, not from a new round.
  EXPECT_EQ(card.calls, (Calls{"release", "wait 1", "insert 1", "release"}));

  ScriptedStation log;
  log.waits = {ChipWait::ChipIn, ChipWait::ChipIn};
  log.reportError = "log run.log: No space left on device";
  outcome = RunBatch({}, log);
  EXPECT_EQ(outcome.end, BatchEnd::FileError);
  EXPECT_EQ(BatchExitStatus(outcome, 130), 3);
  EXPECT_EQ(log.calls.back(), "release");
  // The chip is counted before its report fails, so it stays in the totals although the log could
  // not be written.
  EXPECT_EQ(outcome.totals.passed, 1u);

  ScriptedStation gone;
  gone.waits = {ChipWait::ChipIn, ChipWait::ChipIn};
  // The chip fails and the card error is set as well; the card error decides the end, so the
  // status is 4 rather than the 1 of a failed chip.
  gone.results = {false};
  gone.cardError = "no card answers on ports 0x340-0x343";
  outcome = RunBatch({}, gone);
  EXPECT_EQ(outcome.end, BatchEnd::CardError);
  EXPECT_EQ(BatchExitStatus(outcome, 130), 4);
  // The report entry shows that the failed chip is still reported before the card error ends the
  // run, and no second wait follows.
  EXPECT_EQ(gone.calls,
            (Calls{"release", "wait 1", "insert 1", "program 1", "report 1 0 passed, 1 failed", "release"}));
}

}  // namespace
}  // namespace q19::q19prog
