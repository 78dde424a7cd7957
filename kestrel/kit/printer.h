// SPDX-License-Identifier: GPL-3.0-or-later
// The printer that the buffer listing goes to. By default, and for "lp" or "lp:QUEUE", the
// system's print spooler: `lp` is started directly, without a shell, and reads the listing
// on its standard input. Any other destination is a device or file path, which the listing
// is appended to ("./lp" names a file called lp).
//
// The print command reports nothing to the user, so a failure is kept here instead and
// told in one line on standard error once the terminal is restored at exit.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace q19::kestrel {

class Printer {
 public:
  static constexpr std::string_view kSpooler = "lp";

  // `destination` as given with --printer; empty means the spooler.
  explicit Printer(std::string destination = {}) : Printer(std::move(destination), std::string(kSpooler)) {}
  // `spoolerProgram` is run in place of `lp` (found along PATH when it holds no '/').
  Printer(std::string destination, std::string spoolerProgram);

  // Sends one whole listing; false when the printer failed (the failure is kept).
  bool Print(std::string_view listing);

  bool UsesSpooler() const { return usesSpooler_; }
  const std::string& Destination() const { return destination_; }
  bool Failed() const { return failedListings_ > 0; }
  // "kestrel: printer ... failed: ..." naming the destination and the first failure, or
  // empty when every listing went out.
  std::string FailureLine() const;

 private:
  bool PrintToSpooler(std::string_view listing, std::string& reason) const;
  bool PrintToPath(std::string_view listing, std::string& reason) const;

  std::string destination_;  // as the user gave it; "lp" when defaulted
  std::string queue_;        // the spooler's destination queue, empty for its default
  std::string spoolerProgram_;
  bool usesSpooler_ = true;
  std::string firstFailure_;
  int failedListings_ = 0;
};

// The one call at exit, after the terminal is restored: the failure line, if any, on `stream`.
void ReportPrinterFailure(const Printer& printer, std::FILE* stream);

}  // namespace q19::kestrel
