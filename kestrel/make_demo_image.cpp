// Writes the demo chip of `make run`: a 27256 (32 KiB) with a banner, a counting block, a
// short table and erased cells elsewhere, so that reading, the editor and the blank check
// show something one recognises.
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kChipSize = 0x8000;

void put(std::vector<std::uint8_t>& image, std::size_t at, std::string_view text) {
  for (char c : text) image[at++] = static_cast<std::uint8_t>(c);
}

std::vector<std::uint8_t> demoImage() {
  std::vector<std::uint8_t> image(kChipSize, 0xFF);
  put(image, 0x0000, "Q19 EPROM programmer - demo chip 27256. ");
  put(image, 0x0030, "Read it with 1. Read EPROM, look at it with 4. Edit data.");
  for (std::size_t i = 0; i < 0x100; ++i) image[0x0100 + i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < 0x100; ++i) image[0x0200 + i] = static_cast<std::uint8_t>(0xFF - i);
  for (std::size_t i = 0; i < 0x40; ++i) image[0x0300 + i] = (i % 2) ? 0xAA : 0x55;
  put(image, 0x1000, "Second page of the demo chip: 4 KiB in.");
  put(image, kChipSize - 16, "END OF DEMO CHIP");
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 1;
  }
  const auto image = demoImage();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
