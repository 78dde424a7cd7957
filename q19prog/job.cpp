// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/job.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <span>

#include "chipio/chip_types.h"
#include "chipio/program_chip.h"
#include "datafile/file_format_convert.h"
#include "q19prog/data_files.h"
#include "q19prog/output_file.h"
#include "q19prog/stamp_options.h"

namespace q19::q19prog {
namespace {

using chipio::CardIdleGuard;
using chipio::CardPorts;
using chipio::ChipRange;
using datafile::ChecksumsOf;
using datafile::DataBuffer;

constexpr std::int32_t kReadPiece = 256;  // bytes read between two looks at the signal flag
constexpr std::int32_t kLockAddress = 0x1000;
constexpr std::uint8_t kLockValue = 0x00;

std::span<const std::uint8_t> RangeBytes(const DataBuffer& buffer, const ChipRange& range) {
  return buffer.bytes().subspan(static_cast<std::size_t>(range.BufferStart),
                                static_cast<std::size_t>(std::max(range.RangeLength, 0)));
}

// The state of one job on its way: the options, the card, the result taking shape.
class Job {
 public:
  Job(const Options& options, CardPorts* card, JobWatch& watch, const JobIo& io)
      : options_(options), card_(card), watch_(watch), io_(io) {
    result_.command = options.command;
    result_.kind = options.kind;
    if (options.kind != nullptr) {
      result_.vpp = options.vpp.value_or(options.kind->vpp);
      result_.vcc6 = options.vcc6;
      size_ = chipio::ChipTypeAt(options.kind->type).size;
    }
  }
  JobResult Run();
  // A production run: the file read once, then the chip part of a write for each chip.
  WriteData LoadForWrite();
  JobResult WriteInto(const WriteData& data, std::optional<std::uint64_t> serial);

 private:
  bool Stopped() {
    watch_.ServeSuspension();
    if (watch_.Signal() != 0) {
      result_.signal = watch_.Signal();
      result_.status = 128 + result_.signal;
      return true;
    }
    std::string outputError = watch_.OutputError();
    if (outputError.empty()) return false;
    Fail(kFileError, std::move(outputError));
    return true;
  }
  double Elapsed(std::chrono::steady_clock::time_point start, double stoppedBefore) const;
  void Fail(int status, std::string error) {
    result_.status = status;
    result_.error = std::move(error);
  }
  bool PrepareCard();
  bool LoadFile(std::int32_t chipStart, std::int32_t room);
  ChipRange ChipRangeAsked() const;
  bool ReadChip(const ChipRange& range, DataBuffer& into, std::string_view phase = "reading");
  bool ReadAsked();
  void Read();
  void SumOfFile();
  void Write();
  void WriteChip();
  void CheckErased();
  void Verify();
  void Blank();
  void Protect();
  void Convert();
  bool ConvertedWell(const datafile::ConvertResult& converted);
  void VerifyAfter(const DataBuffer& file);
  bool StampsInRange();
  void Stamp(DataBuffer& data, std::optional<std::uint64_t> serial);

  const Options& options_;
  CardPorts* card_;
  JobWatch& watch_;
  JobIo io_;
  JobResult result_;
  std::int32_t size_ = 0;
  std::unique_ptr<DataBuffer> data_;  // the file's data at chip addresses
  const DataBuffer* file_ = nullptr;  // what a write programs: data_, or a run's data read once
};

// Elapsed seconds since `start`, less the time the process was stopped meanwhile.
double Job::Elapsed(std::chrono::steady_clock::time_point start, double stoppedBefore) const {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return elapsed - (watch_.StoppedSeconds() - stoppedBefore);
}

JobResult Job::Run() {
  const auto start = std::chrono::steady_clock::now();
  const double stoppedBefore = watch_.StoppedSeconds();
  switch (options_.command) {
    case Subcommand::Read: Read(); break;
    case Subcommand::Write: Write(); break;
    case Subcommand::Verify: Verify(); break;
    case Subcommand::Blank: Blank(); break;
    case Subcommand::Protect: Protect(); break;
    case Subcommand::Sum:
      if (options_.file.empty()) {
        ReadAsked();
      } else {
        SumOfFile();
      }
      break;
    case Subcommand::Convert: Convert(); break;
    case Subcommand::Kinds:
    case Subcommand::Batch:  // chip after chip: LoadWriteData, then WriteLoaded
    case Subcommand::None: break;
  }
  result_.seconds = Elapsed(start, stoppedBefore);
  return std::move(result_);
}

// The card answers and knows the chip and the voltage.
bool Job::PrepareCard() {
  if (card_ == nullptr) {
    Fail(kCardError, "no card");
    return false;
  }
  card_->SelectChipType(options_.kind->type);
  card_->SelectVpp(result_.vpp);
  if (!card_->DetectCard()) {
    Fail(kCardError, "no card answers on ports 0x340-0x343");
    return false;
  }
  if (options_.vpp && *options_.vpp != options_.kind->vpp) {
    result_.notes.push_back("programming at " + std::string(chipio::VppAt(*options_.vpp).label) +
                            " V, not the " + std::string(chipio::VppAt(options_.kind->vpp).label) +
                            " V the " + std::string(options_.kind->name) + "'s datasheet asks");
  }
  return true;
}

ChipRange Job::ChipRangeAsked() const {
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  const auto length = options_.length ? static_cast<std::int32_t>(*options_.length) : size_ - start;
  return {start, start, length};
}

bool Job::LoadFile(std::int32_t chipStart, std::int32_t room) {
  LoadRequest request;
  request.path = options_.file;
  request.format = options_.format;
  request.window = {options_.fileStart, options_.split, options_.swap};
  request.chipStart = chipStart;
  request.room = room;
  request.length = options_.length;
  request.stdinFd = io_.stdinFd;
  request.stopped = [this] { return watch_.StopRequested(); };
  request.fill = options_.fill.value_or(0xFF);
  request.allowOverlap = options_.allowOverlap;
  LoadedData loaded = LoadData(request);
  if (Stopped()) return false;
  if (loaded.status != LoadStatus::Loaded) {
    Fail(loaded.status == LoadStatus::BadRequest ? kUsage : kFileError, loaded.error);
    return false;
  }
  result_.format = loaded.format;
  result_.load = loaded.report;
  result_.range = {chipStart, chipStart, loaded.length};
  data_ = std::move(loaded.buffer);
  file_ = data_.get();
  return true;
}

// Pre: powered. In pieces, so that a signal idles the card within a few milliseconds.
bool Job::ReadChip(const ChipRange& range, DataBuffer& into, std::string_view phase) {
  watch_.BeginPhase(phase, range.RangeLength);
  const std::span<std::uint8_t> bytes = into.bytes();
  for (std::int32_t done = 0; done < range.RangeLength; done += kReadPiece) {
    if (Stopped()) return false;
    const std::int32_t piece = std::min(kReadPiece, range.RangeLength - done);
    card_->ReadChipBytes(
        range.ChipStart + done,
        bytes.subspan(static_cast<std::size_t>(range.BufferStart + done), static_cast<std::size_t>(piece)));
    watch_.Progress(done + piece, range.RangeLength);
  }
  watch_.EndPhase();
  return !Stopped();
}

// The range asked of the chip into data_, with its checksums; false when it did not get there.
bool Job::ReadAsked() {
  if (!PrepareCard()) return false;
  result_.range = ChipRangeAsked();
  data_ = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip(result_.range, *data_)) return false;
  }
  result_.sums = ChecksumsOf(RangeBytes(*data_, result_.range));
  return true;
}

void Job::Read() {
  if (!ReadAsked()) return;
  SaveRequest request;
  request.path = options_.output;
  request.format = options_.format;
  request.stdoutFd = io_.stdoutFd;
  request.window = {options_.fileStart, options_.split, options_.swap};
  request.fill = options_.fill;
  request.recordSize = options_.recordSize;
  request.hexSegments = options_.hexSegments;
  request.crlf = options_.crlf;
  const SaveResult saved = SaveData(request, *data_, result_.range, [this] { return Stopped(); });
  result_.format = saved.format;
  if (result_.signal != 0 || result_.status != kDone) return;  // stopped: a signal, or the trace failed
  if (!saved.saved) Fail(saved.usage ? kUsage : kFileError, saved.error);
}

void Job::SumOfFile() {
  if (!LoadFile(0, size_ > 0 ? size_ : datafile::BufferSize)) return;
  result_.sums = ChecksumsOf(RangeBytes(*data_, result_.range));
}

// Every byte that needs a 0 bit turned into a 1 refuses the write before any pulse.
void Job::CheckErased() {
  const auto chip = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip(result_.range, *chip)) return;
  }
  result_.sums = ChecksumsOf(RangeBytes(*chip, result_.range));  // what the chip holds, if it is refused
  NotErased found;
  for (std::int32_t a = result_.range.ChipStart; a < result_.range.ChipStart + result_.range.RangeLength;
       ++a) {
    const std::uint8_t want = file_->GetBufferByte(a);
    const std::uint8_t have = chip->GetBufferByte(a);
    if (!chipio::BitsBlocked(want, have)) continue;
    if (++found.count == 1) {
      found.first = a;
      found.chipByte = have;
      found.fileByte = want;
    }
  }
  if (found.count > 0) result_.notErased = found;
}

// The serial number and the sum lie inside the range the load gave.
bool Job::StampsInRange() {
  const chipio::ChipRange& r = result_.range;
  const auto check = [&](const std::string& option, std::uint32_t address, std::uint32_t bytes) {
    if (datafile::Inside(address, bytes, static_cast<std::uint32_t>(r.ChipStart),
                         static_cast<std::uint64_t>(std::max(r.RangeLength, 0))))
      return true;
    Fail(kUsage, option + ": " + AddressSpan(address, address + bytes - 1) +
                     " lies outside the range programmed, " +
                     AddressSpan(static_cast<std::uint32_t>(r.ChipStart),
                                 static_cast<std::uint32_t>(r.ChipStart + r.RangeLength - 1)));
    return false;
  };
  if (options_.serial && !check("--serial=" + SerialFieldText(*options_.serial), options_.serial->address,
                                options_.serial->bytes))
    return false;
  return !options_.insertSum || check("--insert-sum=" + SumFieldText(*options_.insertSum),
                                      options_.insertSum->address, datafile::SumBytes(options_.insertSum->kind));
}

// Pre: StampsInRange(). The serial number first, then the sum over the range with it.
void Job::Stamp(DataBuffer& data, std::optional<std::uint64_t> serial) {
  if (options_.serial && serial) {
    const std::vector<std::uint8_t> bytes = datafile::SerialBytes(*options_.serial, *serial);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      data.PutBufferByte(static_cast<std::int32_t>(options_.serial->address + i), bytes[i]);
    result_.serial = serial;
  }
  if (options_.insertSum) {
    std::span<std::uint8_t> range = data.bytes().subspan(static_cast<std::size_t>(result_.range.ChipStart),
                                                         static_cast<std::size_t>(result_.range.RangeLength));
    result_.insertedSum =
        datafile::InsertSum(*options_.insertSum, range, static_cast<std::uint32_t>(result_.range.ChipStart));
  }
}

void Job::Write() {
  if (!LoadFile(static_cast<std::int32_t>(options_.chipStart.value_or(0)),
                size_ - static_cast<std::int32_t>(options_.chipStart.value_or(0))))
    return;
  if (!StampsInRange()) return;
  Stamp(*data_, std::nullopt);
  WriteChip();
}

// Pre: file_ holds the data of result_.range.
void Job::WriteChip() {
  if (!PrepareCard()) return;
  result_.fileSums = ChecksumsOf(RangeBytes(*file_, result_.range));
  CheckErased();
  if (Stopped()) return;
  if (result_.notErased && !options_.force) {
    result_.status = kChipNotAsAsked;
    return;
  }
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(options_.vcc6 ? 6 : 5);
    watch_.BeginPhase("writing", result_.range.RangeLength);
    result_.write = ProgramRange(*card_, result_.range, *file_, options_.quick, watch_);
    watch_.EndPhase();
  }
  if (Stopped()) return;
  VerifyAfter(*file_);
  if (result_.write->end != chipio::WriteEnd::Done) result_.status = kChipNotAsAsked;
}

WriteData Job::LoadForWrite() {
  WriteData data;
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  if (LoadFile(start, size_ - start) && StampsInRange()) {
    // Without serial numbers every chip gets the same data: the sum goes in once.
    if (!options_.serial) Stamp(*data_, std::nullopt);
    data.data = std::shared_ptr<const DataBuffer>(std::move(data_));
  }
  data.loaded = std::move(result_);
  return data;
}

JobResult Job::WriteInto(const WriteData& data, std::optional<std::uint64_t> serial) {
  const auto start = std::chrono::steady_clock::now();
  const double stoppedBefore = watch_.StoppedSeconds();
  result_.format = data.loaded.format;
  result_.range = data.loaded.range;
  file_ = data.data.get();
  if (options_.serial && serial) {
    data_ = DataBuffer::AllocateBuffer();
    std::copy(file_->bytes().begin(), file_->bytes().end(), data_->bytes().begin());
    Stamp(*data_, serial);
    file_ = data_.get();
  } else {
    result_.insertedSum = data.loaded.insertedSum;
  }
  WriteChip();
  result_.seconds = Elapsed(start, stoppedBefore);
  return std::move(result_);
}

// The chip read and compared with `file` over the range; the checksums of what it holds.
void Job::VerifyAfter(const DataBuffer& file) {
  const auto chip = DataBuffer::AllocateBuffer();
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    if (!ReadChip(result_.range, *chip, "verifying")) return;
  }
  result_.pass = CompareImages(result_.range, file, *chip, options_.list);
  result_.sums = ChecksumsOf(RangeBytes(*chip, result_.range));
  if (!result_.pass->Ok()) result_.status = kChipNotAsAsked;
}

void Job::Verify() {
  const auto start = static_cast<std::int32_t>(options_.chipStart.value_or(0));
  if (!LoadFile(start, size_ - start)) return;
  if (!PrepareCard()) return;
  result_.fileSums = ChecksumsOf(RangeBytes(*data_, result_.range));
  VerifyAfter(*data_);
}

void Job::Blank() {
  if (!PrepareCard()) return;
  result_.range = {0, 0, size_};
  {
    CardIdleGuard idle(*card_);
    card_->PowerUp(5);
    watch_.BeginPhase("checking", size_);
    result_.pass = BlankPass(*card_, size_, watch_, options_.list);
    watch_.EndPhase();
  }
  if (Stopped()) return;
  if (!result_.pass->Ok()) result_.status = kChipNotAsAsked;
}

// The lock cannot be read back: nothing is verified.
void Job::Protect() {
  if (!PrepareCard()) return;
  result_.range = {kLockAddress, kLockAddress, 1};
  CardIdleGuard idle(*card_);
  card_->PowerUp(options_.vcc6 ? 6 : 5);
  ProgramChipByte(*card_, chipio::ChipTypeAt(options_.kind->type), kLockAddress, kLockValue);
}

// What went wrong in a conversion, as the load and the save say it for the other jobs.
bool Job::ConvertedWell(const datafile::ConvertResult& c) {
  using datafile::ConvertResult;
  const std::string in = options_.file == "-" ? std::string("standard input") : options_.file;
  const std::uint32_t last =
      static_cast<std::uint32_t>(c.outputStart + (c.report.positions > 0 ? c.report.positions - 1 : 0));
  char text[160];
  switch (c.outcome) {
    case ConvertResult::Converted: return true;
    case ConvertResult::LoadFailed: Fail(kFileError, in + ": " + LoadErrorText(c.load, c.from)); break;
    case ConvertResult::EmptyLoad:
      if (c.fileEmpty) {
        Fail(kFileError, in + ": the file holds no data");
        break;
      }
      if (options_.length) {  // the window asked for, as a write names it
        const std::uint64_t first = options_.fileStart.value_or(0);
        const auto lastAsked = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            first + *options_.length - 1, datafile::AddressSpace - 1));
        std::snprintf(text, sizeof text, ": no data at load addresses %s; the file's data lies at ",
                      AddressSpan(static_cast<std::uint32_t>(first), lastAsked).c_str());
      } else {
        std::snprintf(text, sizeof text, ": no data from load address 0x%X on; the file's data lies at ",
                      options_.fileStart.value_or(0));
      }
      Fail(kFileError, in + text + AddressSpan(c.lowest, c.highest) + " (see --file-start)");
      break;
    case ConvertResult::Overflow:
      // Named by the option that moved the output there: --offset, or else --length.
      if (options_.offset || !options_.length) {
        std::snprintf(text, sizeof text, "--offset=0x%X: %llu bytes from there run past 0xFFFFFFFF",
                      c.outputStart, static_cast<unsigned long long>(c.report.positions));
      } else {
        std::snprintf(text, sizeof text, "--length=0x%X from 0x%X runs past 0xFFFFFFFF", *options_.length,
                      c.outputStart);
      }
      Fail(kUsage, text);
      break;
    case ConvertResult::TooLarge: Fail(kUsage, FillError(c.report.positions)); break;
    case ConvertResult::SumOutside: {
      const datafile::SumField& field = *options_.insertSum;
      const std::uint32_t bytes = datafile::SumBytes(field.kind);
      Fail(kUsage, "--insert-sum=" + SumFieldText(field) + ": " +
                       AddressSpan(field.address, static_cast<std::uint32_t>(field.address + bytes - 1)) +
                       " lies outside the output, " + AddressSpan(c.outputStart, last));
      break;
    }
    case ConvertResult::WriteFailed:
      Fail(kUsage, c.write == datafile::WriteOutcome::AboveSegmentRange
                       ? SegmentsError(last)
                       : RecordSizeError(options_.recordSize.value_or(0), last));
      break;
  }
  return false;
}

// IN to OUT through the data image: no card, and OUT appears only whole.
void Job::Convert() {
  std::string in;
  std::string error;
  const bool read = ReadInput(options_.file, io_.stdinFd, in, error, [this] { return watch_.StopRequested(); });
  if (Stopped()) return;
  if (!read) return Fail(kFileError, error);
  datafile::ConvertOptions convert;
  convert.to =
      ImageFormatOf(options_.format == FileFormat::Auto ? FormatForName(options_.output) : options_.format);
  if (options_.allowOverlap) convert.load.overlap = datafile::OverlapPolicy::TakeLater;
  convert.fileStart = options_.fileStart;
  convert.length = options_.length;
  convert.split = options_.split;
  convert.swap = options_.swap;
  convert.offset = options_.offset;
  convert.fill = options_.fill;
  convert.recordSize = options_.recordSize.value_or(0);
  convert.segments = options_.hexSegments;
  convert.crlf = options_.crlf;
  convert.header = SrecordHeader(options_.output);
  convert.insertSum = options_.insertSum;
  OutputFile out = OutputFile::Open(options_.output, io_.stdoutFd, error);
  if (!out.isOpen()) return Fail(kFileError, error);
  OutputSink sink(out);  // nothing is written before the whole input has loaded
  const datafile::ConvertResult converted = datafile::ConvertImage(in, convert, sink);
  result_.format = FileFormatOf(converted.from);
  result_.outputFormat = FileFormatOf(convert.to);
  if (converted.outcome == datafile::ConvertResult::WriteFailed &&
      converted.write == datafile::WriteOutcome::SinkFailed) {
    return Fail(kFileError, sink.error());
  }
  if (!ConvertedWell(converted)) return;  // the output is left out
  result_.load = LoadReport{converted.report.taken, converted.report.takenBytes, converted.report.leftOut,
                            converted.load.start};
  result_.outputStart = converted.outputStart;
  result_.outputBytes = converted.report.positions;
  result_.insertedSum = converted.insertedSum;
  if (!sink.flush()) return Fail(kFileError, sink.error());
  if (Stopped()) return;  // nothing is left under the name
  if (!out.Commit(error)) Fail(kFileError, error);
}

}  // namespace

JobResult RunJob(const Options& options, chipio::CardPorts* card, JobWatch& watch, const JobIo& io) {
  return Job(options, card, watch, io).Run();
}

WriteData LoadWriteData(const Options& options, const JobIo& io) {
  JobWatch none;
  return Job(options, nullptr, none, io).LoadForWrite();
}

JobResult WriteLoaded(const Options& options, const WriteData& data, chipio::CardPorts& card, JobWatch& watch,
                      std::optional<std::uint64_t> serial) {
  return Job(options, &card, watch, {}).WriteInto(data, serial);
}

}  // namespace q19::q19prog
