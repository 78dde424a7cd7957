// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string>

#include "datafile/intel_hex_writer.h"
#include "kestrel/buffer/file_commands.h"
#include "kestrel/buffer/file_prompts.h"
#include "kestrel/buffer/file_search.h"
#include "kestrel/kit/context.h"

namespace q19::kestrel {
namespace {

constexpr textui::Rect kSaveFrame{20, 10, 70, 14};

// A save that fails or stops before the end leaves a file it replaces as it was.
void WriteBinary(KestrelContext& ctx, DataFile& file, const std::string& name, std::int32_t start, std::int32_t length) {
  const IoResult result = SaveBinaryBytes(file, ctx.Buffer(), start, length);
  if (result.kind == IoResult::Stopped) return;
  if (result.kind == IoResult::DiskFull) {
    file = DataFile{};  // the new file gone before the box waits for its key
    ShowErrorBox(ctx, InsufficientDiskSpace);  // a file written as it stands keeps what was written
    return;
  }
  const IoResult closed = result ? file.Close() : result;
  if (!closed) EndOnFileFailure(ctx, name, "write error", closed);
}

// A line that cannot be written ends the program; the settings are not written back.
void WriteHex(KestrelContext& ctx, DataFile& file, const std::string& name, std::int32_t start, std::int32_t length) {
  FileTextSink sink(file);
  HexWriter writer(sink);
  if (!writer.WriteRecords(ctx.Buffer(), start, length) || !sink.Flush()) {
    if (sink.Result().kind == IoResult::Stopped) return;
    file = DataFile{};
    ShowErrorBox(ctx, DiskIoErrorTerminated);
    EndProgram(ctx, 0);
    return;
  }
  if (const IoResult closed = file.Close(); !closed) EndOnFileFailure(ctx, name, "write error", closed);
}

}  // namespace

void SaveDataFile(KestrelContext& ctx) {
  const std::uint8_t field = ctx.colours.value;
  ShellWindow window = OpenWindow(ctx, FramedWindow(kSaveFrame, FileWindowBody, FileWindowFrame, FileWindowBody, " Write File "));
  if (!window) return;
  const std::optional<std::string> typed = AskDataFileName(ctx, field);
  if (!typed) return;
  const std::string fullName = ExpandFileName(FileSystemName(*typed), CurrentDirectory());
  SetDataFileName(ctx, fullName);  // not looked up: an existing file is overwritten

  std::int32_t bufferStart = 0;
  if (AskFileBufferStart(ctx, 12, field, bufferStart) != HexAnswer::Ok) return;
  std::int32_t rangeLength = 0;
  if (AskFileLength(ctx, 13, field, std::min(BufferSize - bufferStart, ctx.Chip().size), bufferStart, rangeLength) !=
      HexAnswer::Ok)
    return;

  ShellWindow note = ShowProcessing(ctx);
  if (!note) return;
  int error = 0;
  DataFile file = DataFile::Create(fullName, error);
  if (!file.IsOpen()) {
    ShowErrorBox(ctx, BadDriveOrDirectory);
    return;
  }
  file.StopWhen([&ctx] { return ctx.Ending(); });  // a signal ends a slow save at once
  if (ctx.settings.FileFormat == 0)
    WriteBinary(ctx, file, fullName, bufferStart, rangeLength);
  else
    WriteHex(ctx, file, fullName, bufferStart, rangeLength);
}

}  // namespace q19::kestrel
