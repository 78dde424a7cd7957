// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/batch_summary.h"

#include "q19prog/job.h"
#include "q19prog/json_writer.h"
#include "q19prog/stamp_options.h"

namespace q19::q19prog {
namespace {

// Any status without a case here reads as "interrupted", since an interrupted run carries the
// signal's own status, such as 130. A new exit status therefore needs its own case.
std::string_view StatusName(int status) {
  switch (status) {
    case kDone: return "done";
    case kChipNotAsAsked: return "not as asked";
    case kUsage: return "usage error";
    case kFileError: return "file error";
    case kCardError: return "card error";
    default: return "interrupted";
  }
}

}  // namespace

std::string SummaryText(const BatchOutcome& outcome) {
  std::string text = outcome.totals.Text();
  // ShortOfCount is true only when `asked` is set and above Chips(), so the dereference has a
  // value and the unsigned subtraction cannot wrap: 6 asked and 4 done gives 2. A run with a count
  // and no chips takes this branch too, so "no chip programmed" is left to runs without a count.
  if (outcome.ShortOfCount()) {
    text += "; " + std::to_string(*outcome.asked - outcome.Chips()) + " of the " +
            std::to_string(*outcome.asked) + " chips asked for not done";
  } else if (outcome.Chips() == 0) {
    text += "; no chip programmed";
  }
  const BatchTotals& t = outcome.totals;
  if (t.firstSerial && t.lastSerial) {
    text += t.firstSerial == t.lastSerial ? "; serial number " + std::to_string(*t.firstSerial)
                                          : "; serial numbers " + std::to_string(*t.firstSerial) + " to " +
                                                std::to_string(*t.lastSerial);
  }
  return text;
}

// With no default in the switch, a compiler that checks enum switches can point out a new BatchEnd
// that lacks a name; the return after it covers values outside the enum.
std::string_view EndName(BatchEnd end) {
  switch (end) {
    case BatchEnd::CountReached: return "count reached";
    case BatchEnd::Stopped: return "stopped";
    case BatchEnd::EndOfInput: return "end of input";
    case BatchEnd::FailedChip: return "failed chip";
    case BatchEnd::Interrupted: return "interrupted";
    case BatchEnd::CardError: return "card error";
    case BatchEnd::FileError: return "file error";
    case BatchEnd::NoNumberLeft: return "no serial number left";
    case BatchEnd::NoChipNumberLeft: return "no chip number left";
    case BatchEnd::NotStarted: return "not started";
  }
  return "stopped";
}

// `asked` and `serial` are always present, null when they do not apply, while `kind`, `error` and
// `signal` are left out.
std::string JsonSummary(const BatchOutcome& outcome, const Options& options, int status, int signal) {
  JsonWriter json;
  json.Open()
      .Member("subcommand", "batch")
      .Member("result", StatusName(status))
      .Member("status", std::int64_t{status})
      .Member("end", EndName(outcome.end));
  if (options.kind != nullptr) json.Member("kind", options.kind->name);
  json.Member("file", options.file).Member("first", std::int64_t{options.first});
  if (outcome.asked)
    json.Member("asked", std::int64_t{*outcome.asked});
  else
    json.Null("asked");
  json.Member("chips", std::int64_t{outcome.Chips()})
      .Member("passed", std::int64_t{outcome.totals.passed})
      .Member("failed", std::int64_t{outcome.totals.failed});
  if (options.serial) {
    json.Open("serial").Member("field", SerialFieldText(*options.serial));
    const BatchTotals& t = outcome.totals;
    // Serial numbers were asked for but none may have been given, as when the run ends before its
    // first chip; the object then keeps its field and has null for both ends.
    if (t.firstSerial && t.lastSerial)
      json.Member("first", *t.firstSerial).Member("last", *t.lastSerial);
    else
      json.Null("first").Null("last");
    json.Close();
  } else {
    json.Null("serial");
  }
  json.OpenArray("reasons");
  // A run without failures still gets the array, only empty.
  for (const FailedChip& chip : outcome.failures) {
    json.Open().Member("chip", std::int64_t{chip.number});
    if (chip.serial)
      json.Member("serial", *chip.serial);
    else
      json.Null("serial");
    json.Member("reason", chip.reason).Close();
  }
  json.CloseArray();
  if (!outcome.error.empty()) json.Member("error", outcome.error);
  if (signal != 0) json.Member("signal", std::int64_t{signal});
  return json.Close().Text();
}

}  // namespace q19::q19prog
