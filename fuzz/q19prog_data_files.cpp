// SPDX-License-Identifier: GPL-3.0-or-later
// A data file for q19prog from any bytes: the first byte chooses the format, the starts
// and the length asked, the input's size a split, a swap and the overlap policy; the load
// ends, and a load it takes lies inside the chip's room.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "q19prog/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::q19prog;
  if (size == 0) return 0;
  const std::uint8_t pick = data[0];
  const int fd = ::memfd_create("q19prog-fuzz", 0);
  if (fd < 0) return 0;
  if (::write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return 0;
  }
  constexpr FileFormat kFormats[] = {FileFormat::Auto, FileFormat::Binary, FileFormat::IntelHex,
                                     FileFormat::Srecord};
  constexpr q19::datafile::Split kSplits[] = {q19::datafile::Split::None, q19::datafile::Split::Even,
                                              q19::datafile::Split::Odd};
  LoadRequest request;
  request.path = "-";
  request.stdinFd = fd;
  request.format = kFormats[pick % 4];
  request.window.split = kSplits[size % 3];
  request.window.swap = size % 5 == 0;
  request.allowOverlap = size % 7 == 0;
  request.chipStart = (pick & 0x08) != 0 ? 0x100 : 0;
  request.room = ((pick & 0x10) != 0 ? 0x800 : 0x20000) - request.chipStart;
  if ((pick & 0x20) != 0) request.window.fileStart = (pick & 0x40) != 0 ? 0x08000000u : 0x10u;
  if ((pick & 0x80) != 0) request.length = (pick & 0x04) != 0 ? 0x10u : 0x30000u;
  const LoadedData loaded = LoadData(request);
  ::close(fd);
  bool ok = true;
  if (loaded.status == LoadStatus::Loaded) {
    ok = loaded.buffer != nullptr && loaded.length >= 0 && loaded.length <= request.room &&
         loaded.error.empty();
  } else {
    ok = !loaded.error.empty();
  }
  if (!ok) __builtin_trap();
  return 0;
}
