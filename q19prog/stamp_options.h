// SPDX-License-Identifier: GPL-3.0-or-later
// The values of --serial=ADDR:BYTES[:FORMAT] and --insert-sum=ADDR:KIND[:le|be].
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "datafile/image_stamps.h"

namespace q19::q19prog {

struct SerialParse {
  std::optional<datafile::SerialField> field;
  std::string error;  // when there is no field: what is wrong, after "--serial=TEXT: "
};
SerialParse ParseSerialField(std::string_view text);

struct SumParse {
  std::optional<datafile::SumField> field;
  std::string error;  // when there is no field: what is wrong, after "--insert-sum=TEXT: "
};
SumParse ParseSumField(std::string_view text);

// The fields as the options write them, with 0x addresses: "0x1FF0:4:bcd", "0x0FFE:sum16:be".
std::string SerialFieldText(const datafile::SerialField& field);
std::string SumFieldText(const datafile::SumField& field);

}  // namespace q19::q19prog
