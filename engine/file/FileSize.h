#pragma once

#include <cstdint>
#include <cstdio>

namespace Orvin::File {

// Size of an open file, leaving it positioned at its start; -1 when it cannot be told.
long long QueryFileSize(std::FILE* file);

// The same for a whole-file read with a 32-bit size: false when the size cannot be
// told or does not fit, so that a file is refused rather than read in part.
bool QueryFileSize32(std::FILE* file, std::uint32_t& size);

}  // namespace Orvin::File
