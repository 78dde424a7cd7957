// SPDX-License-Identifier: GPL-3.0-or-later
// The values of --serial and --insert-sum from any bytes (the first byte chooses which):
// each parses into a field or one error line, and a field written back as the options
// write it parses into the same field. A field parsed is used as a run uses it: a serial
// number that fits, and the sum over a range that holds the field, stay inside the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "datafile/image_stamps.h"
#include "q19prog/stamp_options.h"

namespace {

using namespace q19;

bool SerialHolds(std::string_view text) {
  const q19prog::SerialParse parsed = q19prog::ParseSerialField(text);
  if (!parsed.field) return !parsed.error.empty();
  const datafile::SerialField& field = *parsed.field;
  const q19prog::SerialParse again = q19prog::ParseSerialField(q19prog::SerialFieldText(field));
  if (!again.field || !(*again.field == field)) return false;
  const std::uint64_t largest = datafile::LargestSerial(field);
  for (const std::uint64_t number : {std::uint64_t{0}, largest / 3, largest}) {
    if (datafile::SerialBytes(field, number).size() != field.bytes) return false;
  }
  return field.bytes >= 1 && field.bytes <= datafile::kMostSerialBytes;
}

bool SumHolds(std::string_view text) {
  const q19prog::SumParse parsed = q19prog::ParseSumField(text);
  if (!parsed.field) return !parsed.error.empty();
  const datafile::SumField& field = *parsed.field;
  const q19prog::SumParse again = q19prog::ParseSumField(q19prog::SumFieldText(field));
  if (!again.field || !(*again.field == field)) return false;
  // A range of 64 bytes around the field, wherever the field lies.
  const std::uint32_t bytes = datafile::SumBytes(field.kind);
  const std::uint32_t start = field.address - std::min<std::uint32_t>(field.address, 30);
  const std::uint64_t length = std::min<std::uint64_t>(64, (std::uint64_t{1} << 32) - start);
  if (!datafile::Inside(field.address, bytes, start, length)) return true;
  std::vector<std::uint8_t> range(static_cast<std::size_t>(length), 0xA5);
  const std::uint32_t value = datafile::InsertSum(field, range, start);
  std::vector<std::uint8_t> again2 = range;
  return datafile::InsertSum(field, again2, start) == value && again2 == range;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool ok = (data[0] & 1) != 0 ? SumHolds(text) : SerialHolds(text);
  if (!ok) __builtin_trap();
  return 0;
}
