// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's types, constants and operations (chipio, datafile) that kestrel's code names
// as its own, each named here once.
#pragma once

#include "chipio/card_observer.h"
#include "chipio/card_ports.h"
#include "chipio/chip_range.h"
#include "chipio/chip_types.h"
#include "chipio/program_chip.h"
#include "chipio/program_range.h"
#include "chipio/read_range.h"
#include "chipio/verify_pass.h"
#include "datafile/binary_file.h"
#include "datafile/data_buffer.h"
#include "datafile/data_file.h"
#include "datafile/hex.h"
#include "datafile/intel_hex_reader.h"
#include "datafile/intel_hex_writer.h"
#include "datafile/text_lines.h"

namespace q19::kestrel {

using chipio::CardIdleGuard;
using chipio::CardObserver;
using chipio::CardPorts;
using chipio::Chip2716;
using chipio::Chip271001;
using chipio::Chip2764;
using chipio::Chip27256;
using chipio::Chip8751;
using chipio::Chip8755A;
using chipio::ChipRange;
using chipio::ChipTypeAt;
using chipio::ChipTypeCount;
using chipio::ChipTypeEntry;
using chipio::PassResult;
using chipio::ProgramChipByte;
using chipio::ReadRange;
using chipio::VppAt;
using chipio::VppCount;
using chipio::VppTable;
using chipio::WriteEnd;
using chipio::WriteResult;

using datafile::AppendHex;
using datafile::BinaryRange;
using datafile::BufferSize;
using datafile::DataBuffer;
using datafile::DataFile;
using datafile::FileTextSink;
using datafile::Hex2;
using datafile::Hex8;
using datafile::HexDigit;
using datafile::HexDigitValue;
using datafile::HexLoadOutcome;
using datafile::HexPreset;
using datafile::HexWriter;
using datafile::IoResult;
using datafile::LoadMode;
using datafile::LongestHexRecord;
using datafile::ParseHex;
using datafile::TextLineReader;

}  // namespace q19::kestrel
