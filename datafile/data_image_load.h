// SPDX-License-Identifier: GPL-3.0-or-later
// What loading a data file into a DataImage found: the outcome as a value with the line it
// concerns, so that each front end can word it its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "datafile/data_image.h"

namespace q19::datafile {

enum class LoadError {
  None,
  NotARecord,       // a line that does not start with the record mark (":", or "S" and a digit)
  NotHex,           // a character that is not a hexadecimal digit, or an odd number of digits
  WrongLength,      // the record holds more or fewer bytes than its count says
  Checksum,         // the record's checksum does not match its bytes (expected / found)
  UnknownType,      // a record type the format does not define
  BadRecord,        // a record of a known type with the wrong number of bytes for it
  CountMismatch,    // an S5/S6 count that differs from the data records before it (expected / found)
  AddressOverflow,  // data that runs past address 0xFFFFFFFF
  Overlap,          // a second, different value for one address (overlap)
  NoEndRecord,      // an Intel HEX text that ends without the end record
  AfterEnd,         // a record after the end record
};

// The execution start address of an Intel HEX 03/05 record or an S7/S8/S9 end record.
struct StartAddress {
  enum Kind {
    Linear,     // a 32-bit address (HEX 05, S-records)
    Segmented,  // HEX 03: value is CS << 16 | IP
  } kind = Linear;
  std::uint32_t value = 0;
  bool operator==(const StartAddress&) const = default;
};

// The address a start address means: HEX 03's CS:IP is CS x 16 + IP.
constexpr std::uint32_t LinearAddress(const StartAddress& start) {
  return start.kind == StartAddress::Segmented ? (start.value >> 16) * 16 + (start.value & 0xFFFF) : start.value;
}

struct LoadOptions {
  OverlapPolicy overlap = OverlapPolicy::Refuse;
};

struct LoadResult {
  LoadError error = LoadError::None;
  std::size_t line = 0;        // the line the error is on, from 1; the last line for NoEndRecord
  Overlap overlap;             // for Overlap
  std::uint32_t expected = 0;  // Checksum: the checksum the bytes give; CountMismatch: the records read
  std::uint32_t found = 0;     // Checksum: the one written; CountMismatch: the count written
  std::optional<StartAddress> start;
  std::string header;           // the data of the S0 records, as bytes
  std::size_t dataRecords = 0;  // data records read

  bool Ok() const { return error == LoadError::None; }
};

}  // namespace q19::datafile
