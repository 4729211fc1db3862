#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

// A RIFF WAVE file of 16-bit PCM: interleaved samples, 1 or more channels. The
// "fmt " chunk is fmt_size bytes long (16, or more with zeros after the format).
Bytes MakeWav16(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate,
                std::uint32_t fmt_size = 16);

}  // namespace DataKit
