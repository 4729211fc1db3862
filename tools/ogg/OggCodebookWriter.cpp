#include "tools/ogg/OggCodebookWriter.h"

#include <ogg/ogg.h>

#include <cstring>

namespace DataKit {

namespace {

constexpr int kStreamSerial = 0x5442;
constexpr long kRate = 44100;
constexpr int kAudioPackets = 4;
constexpr long kSamplesPerShortBlock = 128;  // half of a 256-sample block

int BitsOf(std::uint32_t value) {
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

void WriteHeaderStart(oggpack_buffer& out, int type) {
    oggpack_write(&out, static_cast<unsigned long>(type), 8);
    for (const char c : {'v', 'o', 'r', 'b', 'i', 's'}) oggpack_write(&out, static_cast<unsigned char>(c), 8);
}

void WriteIdentification(oggpack_buffer& out, bool long_blocks) {
    WriteHeaderStart(out, 1);
    oggpack_write(&out, 0, 32);      // version
    oggpack_write(&out, 1, 8);       // channels
    oggpack_write(&out, kRate, 32);
    for (int i = 0; i < 3; ++i) oggpack_write(&out, 0, 32);  // bitrates
    oggpack_write(&out, 8, 4);       // short blocks of 256 samples
    oggpack_write(&out, long_blocks ? 11 : 8, 4);  // long ones of 2048, or 256 too
    oggpack_write(&out, 1, 1);       // framing
}

void WriteComment(oggpack_buffer& out) {
    WriteHeaderStart(out, 3);
    oggpack_write(&out, 0, 32);  // no vendor text
    oggpack_write(&out, 0, 32);  // no comments
    oggpack_write(&out, 1, 1);
}

void WriteCodebook(oggpack_buffer& out, const S_CodebookShape& shape) {
    oggpack_write(&out, 0x564342, 24);
    oggpack_write(&out, shape.m_dimensions, 16);
    oggpack_write(&out, shape.m_entries, 24);
    // Ordered lengths of a complete code, which is all a decoder takes: `shorter`
    // entries of length - 1 bits, the rest of length bits.
    oggpack_write(&out, 1, 1);
    const std::uint32_t entries = shape.m_entries;
    const int length = entries > 1 ? BitsOf(entries - 1) : 1;
    const std::uint32_t shorter = entries > 1 ? (1u << length) - entries : 0;
    if (shorter > 0) {
        oggpack_write(&out, static_cast<unsigned long>(length - 2), 5);
        oggpack_write(&out, shorter, BitsOf(entries));
    } else {
        oggpack_write(&out, static_cast<unsigned long>(length - 1), 5);
    }
    oggpack_write(&out, entries - shorter, BitsOf(entries - shorter));
    oggpack_write(&out, shape.m_lookup ? 1 : 0, 4);
    if (!shape.m_lookup) return;
    oggpack_write(&out, 0, 32);  // minimum
    oggpack_write(&out, 0, 32);  // delta
    oggpack_write(&out, 0, 4);   // one bit a value
    oggpack_write(&out, 0, 1);
    // Type 1 holds the greatest r with r^dimensions <= entries values.
    std::uint64_t values = 1;
    for (;;) {
        std::uint64_t power = 1;
        for (int d = 0; d < shape.m_dimensions && power <= shape.m_entries; ++d) power *= values + 1;
        if (power > shape.m_entries) break;
        ++values;
    }
    for (std::uint64_t v = 0; v < values; ++v) oggpack_write(&out, 0, 1);
}

struct S_Field {
    unsigned long m_value;
    int m_bits;
};

// What follows the codebooks: the least a decoder takes, each floor, residue,
// mapping and mode written `copies` times.
const S_Field kTimeSlot[] = {{0, 6}, {0, 16}};
const S_Field kFloor[] = {{1, 16}, {0, 5}, {0, 2}, {8, 4}};  // type 1, no partitions
const S_Field kResidue[] = {{0, 16}, {0, 24}, {0, 24}, {0, 24}, {0, 6}, {0, 8}, {0, 3}, {0, 1}};  // over nothing, book 0
const S_Field kMapping[] = {{0, 16}, {0, 1}, {0, 1}, {0, 2}, {0, 8}, {0, 8}, {0, 8}};  // no coupling, floor 0, residue 0
const S_Field kMode[] = {{0, 1}, {0, 16}, {0, 16}, {0, 8}};  // short blocks, mapping 0
const S_Field kLongMode[] = {{1, 1}, {0, 16}, {0, 16}, {0, 8}};

template <std::size_t N>
void WriteFields(oggpack_buffer& out, const S_Field (&fields)[N]) {
    for (const S_Field& field : fields) oggpack_write(&out, field.m_value, field.m_bits);
}

template <std::size_t N>
void WriteSection(oggpack_buffer& out, const S_Field (&item)[N], int copies) {
    oggpack_write(&out, static_cast<unsigned long>(copies - 1), 6);
    for (int i = 0; i < copies; ++i) WriteFields(out, item);
}

void WriteSetup(oggpack_buffer& out, int count, const S_CodebookShape& shape, int copies, bool long_blocks) {
    WriteHeaderStart(out, 5);
    oggpack_write(&out, static_cast<unsigned long>(count - 1), 8);
    for (int i = 0; i < count; ++i) WriteCodebook(out, shape);
    WriteFields(out, kTimeSlot);
    WriteSection(out, kFloor, copies);
    WriteSection(out, kResidue, copies);
    WriteSection(out, kMapping, copies);
    if (long_blocks)
        WriteSection(out, kLongMode, copies);
    else
        WriteSection(out, kMode, copies);
    oggpack_write(&out, 1, 1);  // framing
}

// Hands the written bits to the stream as one packet.
void Submit(ogg_stream_state& stream, oggpack_buffer& bits, long number, ogg_int64_t granule, bool first, bool last) {
    ogg_packet packet{};
    packet.packet = oggpack_get_buffer(&bits);
    packet.bytes = oggpack_bytes(&bits);
    packet.b_o_s = first ? 1 : 0;
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = granule;
    packet.packetno = number;
    ogg_stream_packetin(&stream, &packet);
    oggpack_writeclear(&bits);
}

void Flush(ogg_stream_state& stream, Bytes& out) {
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        AppendBytes(out, page.header, static_cast<std::size_t>(page.header_len));
        AppendBytes(out, page.body, static_cast<std::size_t>(page.body_len));
    }
}

}  // namespace

Bytes MakeOggWithCodebooks(int count, const S_CodebookShape& shape, int copies, bool long_blocks) {
    if (count < 1 || count > 256 || copies < 1 || copies > 64) return {};
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);
    Bytes out;
    oggpack_buffer bits;
    oggpack_writeinit(&bits);
    WriteIdentification(bits, long_blocks);
    Submit(stream, bits, 0, 0, true, false);
    Flush(stream, out);  // the identification header has a page of its own
    oggpack_writeinit(&bits);
    WriteComment(bits);
    Submit(stream, bits, 1, 0, false, false);
    oggpack_writeinit(&bits);
    WriteSetup(bits, count, shape, copies, long_blocks);
    Submit(stream, bits, 2, 0, false, false);
    Flush(stream, out);
    for (int i = 0; i < kAudioPackets; ++i) {
        oggpack_writeinit(&bits);
        oggpack_write(&bits, 0, 8);  // audio, mode 0, no floor: silence
        Submit(stream, bits, 3 + i, i * kSamplesPerShortBlock, false, i + 1 == kAudioPackets);
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    return out;
}

}  // namespace DataKit
