// SPDX-License-Identifier: GPL-3.0-or-later
// Standard input, output and error kept taken: a program started with one of them closed
// would otherwise open its next file on that number, and read its data from the chip
// image, or write its output into it.
#pragma once

namespace q19::fileio {

// Each of descriptors 0, 1 and 2 that is closed is opened on /dev/null the other way
// round (standard input for writing, the outputs for reading), so that using it fails
// with EBADF as a closed one does, while no other file can take its number. False when
// one could not be opened: then no file may be opened safely.
bool HoldStandardDescriptors();

}  // namespace q19::fileio
