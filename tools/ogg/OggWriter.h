#pragma once

#include <cstdint>
#include <vector>

#include "tools/common/FileWrite.h"

namespace DataKit {

// An Ogg Vorbis file of the interleaved 16-bit samples (any channel count the
// encoder takes) at the given variable-bitrate quality (-0.1 .. 1.0). The stream
// serial is fixed, so the same input always gives the same bytes. Empty on failure.
Bytes MakeOggVorbis(const std::vector<std::int16_t>& samples, int channels, long rate, float quality = 0.4f);

}  // namespace DataKit
