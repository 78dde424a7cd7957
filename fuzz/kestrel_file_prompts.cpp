// SPDX-License-Identifier: GPL-3.0-or-later
// "6. Read data file" with any answers: the bytes, split at line feeds, are typed into the
// file start, buffer start and length prompts of a load of a small file, in either format
// and any mode. The load must end, close its windows and stay inside the buffer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "kestrel/buffer/file_commands.h"
#include "kestrel/kit/kestrel_test_support.h"

namespace {

// The two files the loads read, written once in a folder of this run and removed at exit.
struct Seeds {
  std::string folder, binaryFile, hexFile;
};

std::string SeedFolder() {
  return (std::filesystem::temp_directory_path() / ("kestrel-fuzz-" + std::to_string(::getpid()))).string();
}

void WriteSeed(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Seeds MakeSeeds() {
  Seeds seeds{SeedFolder(), {}, {}};
  std::filesystem::create_directories(seeds.folder);
  seeds.binaryFile = seeds.folder + "/seed.bin";
  seeds.hexFile = seeds.folder + "/seed.hex";
  std::string bytes;
  for (int i = 0; i < 0x123; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteSeed(seeds.binaryFile, bytes);
  WriteSeed(seeds.hexFile, ":020000021000EC\r\n:04FFFE0001020304F9\r\n:00000001FF\r\n");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(SeedFolder(), ignored);
  });
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace q19::kestrel;
  static const Seeds seeds = MakeSeeds();
  if (size == 0) return 0;
  const bool hex = (data[0] & 1) != 0;
  const LoadMode mode = static_cast<LoadMode>((data[0] >> 1) % 3);
  const std::uint8_t chip = static_cast<std::uint8_t>((data[0] >> 3) % ChipTypeCount);

  testing::TestKestrel k(testing::TestSetup().Chip(chip, std::nullopt));
  k.ctx.settings.FileFormat = hex ? 1 : 0;
  k.Type(hex ? seeds.hexFile : seeds.binaryFile);
  k.Press(q19::textui::keys::kEnter);
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n')
      k.Press(q19::textui::keys::kEnter);
    else
      k.Press(q19::textui::keys::Character(static_cast<char>(data[i])));
  }
  LoadDataFile(k.ctx, mode);
  if (k.ctx.console.Windows().size() != 0) __builtin_trap();
  return 0;
}
