// SPDX-License-Identifier: GPL-3.0-or-later
// Reading all of a file up to a limit, from any bytes: the first byte sets the limit, the
// rest is the file; what comes back is the file, or its first `limit` bytes and TooBig.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fileio/read_all.h"
#include "fileio/unique_fd.h"
#include "fileio/write_all.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::fileio;
  if (size == 0) return 0;
  const std::size_t limit = data[0] * 37u;
  const std::string_view content(reinterpret_cast<const char*>(data + 1), size - 1);
  UniqueFd file(::memfd_create("fuzz", 0));
  if (!file.IsOpen() || WriteAll(file.Get(), content) != 0 || ::lseek(file.Get(), 0, SEEK_SET) != 0) return 0;
  const ReadAllResult result = ReadAll(file.Get(), limit);
  const bool whole = content.size() <= limit;
  const bool ok = result.status == (whole ? ReadAllResult::Done : ReadAllResult::TooBig) &&
                  result.bytes == content.substr(0, limit);
  if (!ok) __builtin_trap();
  return 0;
}
