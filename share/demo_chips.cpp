// SPDX-License-Identifier: GPL-3.0-or-later
// The demo chips of `make run`: one image per kind the emulated socket takes, each with a
// banner, a counting block, a short table and erased cells elsewhere, so that reading, the
// editor and the blank check show something one recognises; and the --socket value that
// puts the chip of a demo folder's chip type into the socket.
//
//   demo_chips write DIR [--replace]   DIR/demo-KIND.bin for every kind (missing ones only)
//   demo_chips socket DIR              prints KIND:demo-KIND.bin for DIR/KESTREL.CFG
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "cardsim/chip_kind.h"
#include "fileio/whole_file.h"

namespace {

using q19::cardsim::ChipKind;
using q19::cardsim::ChipKindInfo;

// kestrel's chip types in its menu's order, which the first byte of KESTREL.CFG counts.
constexpr ChipKind MenuOrder[] = {ChipKind::k2716,  ChipKind::k2732,  ChipKind::k2764,
                                  ChipKind::k27128, ChipKind::k27256, ChipKind::k27512,
                                  ChipKind::k271001, ChipKind::k8751, ChipKind::k8755A};
// The shipped settings' type, also for a folder whose settings hold no valid one.
constexpr ChipKind DefaultKind = ChipKind::k27256;

void Put(std::vector<std::uint8_t>& image, std::size_t at, std::string_view text) {
  for (char c : text) image.at(at++) = static_cast<std::uint8_t>(c);
}

std::vector<std::uint8_t> DemoImage(const ChipKindInfo& kind) {
  std::vector<std::uint8_t> image(kind.size, 0xFF);
  Put(image, 0x0000, "Q19 EPROM programmer - demo chip " + std::string(kind.name) + ". ");
  Put(image, 0x0030, "Read it with 1. Read EPROM, look at it with 4. Edit data.");
  for (std::size_t i = 0; i < 0x100; ++i) image[0x0100 + i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < 0x100; ++i) image[0x0200 + i] = static_cast<std::uint8_t>(0xFF - i);
  for (std::size_t i = 0; i < 0x40; ++i) image[0x0300 + i] = (i % 2) ? 0xAA : 0x55;
  if (kind.size > 0x1000) Put(image, 0x1000, "Second page of the demo chip: 4 KiB in.");
  Put(image, kind.size - 16, "END OF DEMO CHIP");
  return image;
}

std::string ImageName(const ChipKindInfo& kind) { return "demo-" + std::string(kind.name) + ".bin"; }

// Whole or not at all: a demo chip cut short would be refused as an image of its kind.
bool WriteImage(const std::filesystem::path& path, const std::vector<std::uint8_t>& image) {
  const std::string_view Bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (q19::fileio::WriteWhole(path.string(), Bytes)) return true;
  std::fprintf(stderr, "demo_chips: cannot write %s\n", path.c_str());
  return false;
}

int WriteAll(const std::filesystem::path& dir, bool replace) {
  for (const ChipKindInfo& kind : q19::cardsim::AllChipKinds()) {
    const std::filesystem::path path = dir / ImageName(kind);
    if (!replace && std::filesystem::exists(path)) continue;
    if (!WriteImage(path, DemoImage(kind))) return 1;
  }
  return 0;
}

ChipKind FolderKind(const std::filesystem::path& dir) {
  std::ifstream settings(dir / "KESTREL.CFG", std::ios::binary);
  const int chipIndex = settings.get();
  if (chipIndex < 0 || chipIndex >= static_cast<int>(std::size(MenuOrder))) return DefaultKind;
  return MenuOrder[chipIndex];
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "socket") {
    const ChipKindInfo& kind = q19::cardsim::KindInfo(FolderKind(argv[2]));
    std::printf("%.*s:%s\n", static_cast<int>(kind.name.size()), kind.name.data(), ImageName(kind).c_str());
    return 0;
  }
  if ((args.size() == 2 || (args.size() == 3 && args[2] == "--replace")) && args[0] == "write")
    return WriteAll(argv[2], args.size() == 3);
  std::fprintf(stderr, "usage: demo_chips write DIR [--replace] | demo_chips socket DIR\n");
  return 2;
}
