// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/stamp_options.h"

#include <cstdio>
#include <vector>

#include "q19prog/options.h"

namespace q19::q19prog {
namespace {

using datafile::SerialField;
using datafile::SumField;

// Reads the colon-separated texts that place a serial number or a checksum, and writes such fields
// back in the same form. Both parsers split the text with Fields, check the pieces from left to
// right and return either a field or the message for the first bad piece. Fields keeps empty
// pieces, so "1::le" gives three, and its views point into the caller's text, which must outlive
// them.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t colon = text.find(':', from);
    fields.push_back(text.substr(from, colon == text.npos ? text.npos : colon - from));
    if (colon == text.npos) return fields;
    from = colon + 1;
  }
}

std::string Hex(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(address));
  return text;
}

}  // namespace

SerialParse ParseSerialField(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  // The count is checked first, since fields[0] and fields[1] are read without a test below.
  if (fields.size() < 2 || fields.size() > 3) return {std::nullopt, "the form is ADDR:BYTES[:FORMAT]"};
  SerialField field;
  const std::optional<std::uint32_t> address = ParseNumber(fields[0]);
  if (!address) return {std::nullopt, "ADDR is a number, decimal or with 0x"};
  field.address = *address;
  const std::optional<std::uint32_t> bytes = ParseNumber(fields[1]);
  // A number that does not parse is caught before *bytes is read.
  if (!bytes || *bytes < 1 || *bytes > datafile::kMostSerialBytes)
    return {std::nullopt, "BYTES is 1 to " + std::to_string(datafile::kMostSerialBytes)};
  field.bytes = *bytes;
  if (fields.size() == 3) {
    const std::optional<datafile::SerialFormat> format = datafile::FindSerialFormat(fields[2]);
    if (!format) return {std::nullopt, "FORMAT is le, be, bcd, ascii or hex"};
    field.format = *format;
  }
  // Without a third piece the format stays as SerialField sets it.
  return {field, {}};
}

SumParse ParseSumField(std::string_view text) {
  const std::vector<std::string_view> fields = Fields(text);
  if (fields.size() < 2 || fields.size() > 3) return {std::nullopt, "the form is ADDR:KIND[:le|be]"};
  SumField field;
  const std::optional<std::uint32_t> address = ParseNumber(fields[0]);
  if (!address) return {std::nullopt, "ADDR is a number, decimal or with 0x"};
  field.address = *address;
  const std::optional<datafile::SumKind> kind = datafile::FindSumKind(fields[1]);
  if (!kind) return {std::nullopt, "KIND is sum16, crc32 or zero8"};
  field.kind = *kind;
  if (fields.size() == 3) {
    // Even a valid "le" is refused here, as one byte has no order.
    if (field.kind == datafile::SumKind::Zero8) return {std::nullopt, "zero8 is one byte: it has no byte order"};
    if (fields[2] != "le" && fields[2] != "be") return {std::nullopt, "the byte order is le or be"};
    field.bigEndian = fields[2] == "be";
  }
  return {field, {}};
}

std::string SerialFieldText(const SerialField& field) {
  // The format is written out even if the user left it to the default.
  return Hex(field.address) + ":" + std::to_string(field.bytes) + ":" +
         std::string(datafile::SerialFormatName(field.format));
}

std::string SumFieldText(const SumField& field) {
  std::string text = Hex(field.address) + ":" + std::string(datafile::SumKindName(field.kind));
  // No order for zero8, since ParseSumField would refuse the text.
  if (field.kind != datafile::SumKind::Zero8) text += field.bigEndian ? ":be" : ":le";
  return text;
}

}  // namespace q19::q19prog
