/*
 * Builds a WAV file in memory, working out the padded chunk sizes first so that the size fields
 * can be written in one pass without patching.
 */
#include "tools/wav/WavWriter.h"

namespace DataKit {

Bytes MakeWav16(const std::vector<std::int16_t>& samples, std::uint16_t channels, std::uint32_t rate,
                std::uint32_t fmt_size) {
    if (fmt_size < 16) fmt_size = 16;
    const std::uint32_t data_size = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint32_t fmt_padded = fmt_size + (fmt_size & 1u);
    const std::uint32_t data_padded = data_size + (data_size & 1u);
    Bytes out;
    AppendBytes(out, "RIFF", 4);
    // Counts the bytes after this field: three mono samples with a 16-byte format chunk give 4 + 8
    // + 16 + 8 + 6 = 42, in a file of 50 bytes.
    AppendU32(out, 4 + 8 + fmt_padded + 8 + data_padded);
    AppendBytes(out, "WAVE", 4);

    AppendBytes(out, "fmt ", 4);
    AppendU32(out, fmt_size);
    const std::uint16_t block_align = static_cast<std::uint16_t>(channels * 2);
    AppendU16(out, 1);  // PCM
    AppendU16(out, channels);
    AppendU32(out, rate);
    AppendU32(out, rate * block_align);
    AppendU16(out, block_align);
    AppendU16(out, 16);
    // A fmt_size of 17 writes two zeros here: one counted in the chunk size and one pad byte.
    for (std::uint32_t i = 16; i < fmt_padded; ++i) AppendU8(out, 0);

    AppendBytes(out, "data", 4);
    AppendU32(out, data_size);
    for (std::int16_t s : samples) AppendU16(out, static_cast<std::uint16_t>(s));
    if (data_size & 1u) AppendU8(out, 0);
    return out;
}

}  // namespace DataKit
