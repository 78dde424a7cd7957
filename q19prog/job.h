// SPDX-License-Identifier: GPL-3.0-or-later
// A q19prog subcommand as a function: parsed options, the card and a watch in, a result
// value out. Printing it is another step (report.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "chipio/program_range.h"
#include "chipio/verify_pass.h"
#include "datafile/checksums.h"
#include "q19prog/data_files.h"
#include "q19prog/job_watch.h"
#include "q19prog/options.h"

namespace q19::q19prog {

// The exit statuses, a contract documented in --help and the manual; a signal gives 128 + its number.
enum ExitStatus : int {
  kDone = 0,
  kChipNotAsAsked = 1,  // verify or blank check failed, not erased, a byte that does not program
  kUsage = 2,
  kFileError = 3,
  kCardError = 4,  // no card, not available, a fault found, no permission
};

// Bytes of the range that need a 0 of the chip turned into a 1.
struct NotErased {
  std::uint32_t count = 0;
  std::int32_t first = 0;  // the first such chip address
  std::uint8_t chipByte = 0;
  std::uint8_t fileByte = 0;
};

struct JobResult {
  Subcommand command = Subcommand::None;
  int status = kDone;
  std::string error;               // for statuses 2 to 4: one line
  std::vector<std::string> notes;  // remarks that do not change the status
  const chipio::ChipKind* kind = nullptr;
  chipio::ChipRange range;  // chip addresses (BufferStart is ChipStart)
  std::vector<chipio::ChipRange> ranges;  // write, verify: the addresses the file gives, which
                                          // alone are checked, programmed and compared
  std::uint8_t vpp = 0;     // the VppIndex programmed with
  bool vppAboveDatasheet = false;  // --high-vpp: vpp is above the kind's own
  bool cardWarned = false;         // the emulated card noted a fault of the run (in notes)
  bool vcc6 = false;
  FileFormat format = FileFormat::Binary;        // of the file read or written (convert: of IN)
  std::optional<LoadReport> load;                // what a load took from the file
  FileFormat outputFormat = FileFormat::Binary;  // convert: of OUT
  std::uint32_t outputStart = 0;                 // convert: OUT's address of the first byte
  std::uint64_t outputBytes = 0;                 // convert: the positions written, gaps included
  std::optional<NotErased> notErased;
  std::optional<chipio::WriteResult> write;  // with --force: to the end, past what did not program
  std::uint32_t passedOver = 0;              // --force: bytes that would not program
  std::optional<std::int32_t> lastProgrammed;  // the last chip address programmed
  std::optional<chipio::PassResult> pass;       // the verify, or the blank check
  std::optional<datafile::Checksums> sums;      // of what the chip holds (of the file for sum FILE)
  std::optional<datafile::Checksums> fileSums;  // write, verify: of the file's data
  std::optional<std::uint64_t> serial;          // batch: the chip's serial number, as written
  std::optional<std::uint32_t> insertedSum;     // --insert-sum: the value written
  int signal = 0;                               // the signal that stopped the job
  double seconds = 0;                           // elapsed
};

struct JobIo {
  int stdinFd = 0;
  int stdoutFd = 1;
};

// The data of a write, read once: a production run programs it into chip after chip.
struct WriteData {
  JobResult loaded;                                  // the load: its status, error, notes, format, range
  std::shared_ptr<const datafile::DataBuffer> data;  // the file's data at chip addresses; null on failure
};

// Pre: `options` is a write's (or a production run's). The card is not touched.
WriteData LoadWriteData(const Options& options, const JobIo& io = {});
// Pre: `data` loaded, `card` the card of the options. The chip part of `write`: the check
// (a chip that is not erased is refused unless --force), programming and the verify; the
// card is idle again when this returns, whichever way it ends. With `serial`, the data
// programmed has that serial number placed and then the sum inserted (--insert-sum).
JobResult WriteLoaded(const Options& options, const WriteData& data, chipio::CardPorts& card,
                      JobWatch& watch, std::optional<std::uint64_t> serial = std::nullopt);

// Pre: `card` is the card of the options (null for kinds and sum FILE, which need none).
// The card is idle again when this returns, whichever way it ends.
JobResult RunJob(const Options& options, chipio::CardPorts* card, JobWatch& watch, const JobIo& io = {});

}  // namespace q19::q19prog
