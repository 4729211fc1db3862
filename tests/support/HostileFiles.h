#pragma once

// Hand-made files of the kind that once took a loader minutes or gigabytes,
// built in code so that no multi-megabyte file is kept. Shared by the loaders'
// tests and the loader benchmark.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file/ResourcePack.h"
#include "tools/pack/PackWriter.h"
#include "tools/ssdata/SSDataWriter.h"

namespace Hostile {

using Bytes = std::vector<std::uint8_t>;

inline void AppendBigEndian32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * i)));
}

inline std::uint32_t PngCrc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// One chunk with its length and checksum.
inline void AppendPngChunk(Bytes& file, const char* type, const Bytes& data) {
    AppendBigEndian32(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    AppendBigEndian32(file, PngCrc(file.data() + start, file.size() - start));
}

struct S_PngShape {
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    int m_bit_depth = 8;
    int m_colour_type = 0;  // as stored: 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool m_interlaced = false;
};

// The signature and the header chunk.
inline Bytes PngSignatureAndHeader(const S_PngShape& shape) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    AppendBigEndian32(header, shape.m_width);
    AppendBigEndian32(header, shape.m_height);
    header.push_back(static_cast<std::uint8_t>(shape.m_bit_depth));
    header.push_back(static_cast<std::uint8_t>(shape.m_colour_type));
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(shape.m_interlaced ? 1 : 0);
    AppendPngChunk(file, "IHDR", header);
    return file;
}

// The rows of the image as stored before compression, without interlacing:
// each a filter byte and its samples.
inline std::uint64_t PngRawBytes(const S_PngShape& shape) {
    const std::uint64_t channels = shape.m_colour_type == 2 ? 3 : shape.m_colour_type == 4 ? 2
                                   : shape.m_colour_type == 6 ? 4 : 1;
    const std::uint64_t row_bits = std::uint64_t{shape.m_width} * channels * static_cast<std::uint64_t>(shape.m_bit_depth);
    return std::uint64_t{shape.m_height} * (1 + (row_bits + 7) / 8);
}

// A PNG whose header claims the shape and whose image data is just long enough
// for rows of that size (deflate expands at most 1032 : 1), but is zeros that no
// decoder can inflate. Whatever refuses it from its header does so before
// anything of the claimed size exists; without such a refusal the decoder would
// make its pixel buffer and fail only when it reads the data.
inline Bytes ClaimedSizePng(const S_PngShape& shape) {
    Bytes file = PngSignatureAndHeader(shape);
    AppendPngChunk(file, "IDAT", Bytes(static_cast<std::size_t>(PngRawBytes(shape) / 1032 + 1), 0));
    AppendPngChunk(file, "IEND", {});
    return file;
}

// Compresses bytes into a zlib stream, as PNG chunks hold them.
class C_Deflater {
public:
    explicit C_Deflater(int level = 9) { m_ok = deflateInit(&m_stream, level) == Z_OK; }
    ~C_Deflater() { deflateEnd(&m_stream); }
    C_Deflater(const C_Deflater&) = delete;
    C_Deflater& operator=(const C_Deflater&) = delete;

    // Adds size bytes; the last call finishes the stream.
    void Add(const std::uint8_t* data, std::size_t size, bool last) {
        m_stream.next_in = const_cast<std::uint8_t*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        std::uint8_t out[1 << 16];
        int result = Z_OK;
        do {
            m_stream.next_out = out;
            m_stream.avail_out = sizeof(out);
            result = deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
            m_out.insert(m_out.end(), out, out + (sizeof(out) - m_stream.avail_out));
        } while (m_stream.avail_out == 0 || (last && result == Z_OK));
        if (result == Z_STREAM_ERROR || (last && result != Z_STREAM_END)) m_ok = false;
    }
    // The whole stream, or nothing when zlib failed.
    Bytes Take() { return m_ok ? std::move(m_out) : Bytes(); }

private:
    z_stream m_stream{};
    Bytes m_out;
    bool m_ok = false;
};

inline Bytes Deflated(const Bytes& raw) {
    C_Deflater deflater;
    deflater.Add(raw.data(), raw.size(), true);
    return deflater.Take();
}

// A 1 × 1 RGBA image of (1, 2, 3, 4) with count text chunks of type ("tEXt",
// "zTXt" or "iTXt") before its image data, each text text_bytes of 'a' (deflated
// but for tEXt). A texture needs none of it; a decoder that inflates them pays
// text_bytes for each chunk out of a file of a thousandth of that.
inline Bytes TextChunkPng(const char* type, int count, std::uint32_t text_bytes) {
    Bytes file = PngSignatureAndHeader({1, 1, 8, 6, false});
    const std::string kind(type);
    const Bytes text(text_bytes, 'a');
    Bytes chunk = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    if (kind == "zTXt") chunk.push_back(0);  // deflate
    if (kind == "iTXt") chunk.insert(chunk.end(), {1, 0, 0, 0});  // compressed, deflate, no language, no translation
    const Bytes body = kind == "tEXt" ? text : Deflated(text);
    chunk.insert(chunk.end(), body.begin(), body.end());
    for (int i = 0; i < count; ++i) AppendPngChunk(file, type, chunk);
    AppendPngChunk(file, "IDAT", Deflated({0, 1, 2, 3, 4}));
    AppendPngChunk(file, "IEND", {});
    return file;
}

// file with count copies of a chunk put in right after its header, or right
// before its image data.
inline Bytes WithChunk(const Bytes& file, const char* type, const Bytes& data, int count, bool after_header) {
    constexpr std::size_t kHeaderEnd = 8 + 12 + 13;  // the signature and IHDR
    std::size_t at = kHeaderEnd;
    while (!after_header && at + 8 <= file.size() && std::string(file.begin() + at + 4, file.begin() + at + 8) != "IDAT") {
        const std::size_t length = std::size_t{file[at]} << 24 | std::size_t{file[at + 1]} << 16 |
                                   std::size_t{file[at + 2]} << 8 | file[at + 3];
        at += 12 + length;
    }
    Bytes chunks;
    for (int i = 0; i < count; ++i) AppendPngChunk(chunks, type, data);
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    return out;
}

// Sample c (0 red … 3 alpha) of pixel (x, y) of PaethPng16: noise that repeats
// every 64 pixels across and down, so the file stays small while no two
// neighbours predict each other.
inline std::uint16_t PaethSample(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
    std::uint32_t h = (x % 64) * 0x9E3779B1u ^ (y % 64) * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<std::uint16_t>(h);
}

inline std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A 16-bit RGBA image of PaethSample with every row filtered by the Paeth
// predictor, the costliest filter to undo.
inline Bytes PaethPng16(std::uint32_t width, std::uint32_t height) {
    Bytes file = PngSignatureAndHeader({width, height, 16, 6, false});
    const std::size_t row_bytes = std::size_t{width} * 8;
    Bytes previous(row_bytes, 0), row(row_bytes), filtered(row_bytes + 1);
    C_Deflater deflater(6);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                const std::uint16_t v = PaethSample(x, y, c);
                row[8 * std::size_t{x} + 2 * c] = static_cast<std::uint8_t>(v >> 8);
                row[8 * std::size_t{x} + 2 * c + 1] = static_cast<std::uint8_t>(v);
            }
        }
        filtered[0] = 4;  // Paeth
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const int a = i >= 8 ? row[i - 8] : 0, b = previous[i], c = i >= 8 ? previous[i - 8] : 0;
            filtered[i + 1] = static_cast<std::uint8_t>(row[i] - PaethPredictor(a, b, c));
        }
        deflater.Add(filtered.data(), filtered.size(), y + 1 == height);
        previous.swap(row);
    }
    AppendPngChunk(file, "IDAT", deflater.Take());
    AppendPngChunk(file, "IEND", {});
    return file;
}

namespace SS = DataKit::SSData;

// One pack of part_count root parts and one animation of plain frames.
inline SS::S_SSDataDesc PlainAnimation(int part_count, int frame_count) {
    SS::S_SSDataDesc desc;
    desc.m_cell_maps.push_back({"map", "map.png", {}});
    desc.m_cells.push_back({"cell", 0, 0, 0, 16, 16});
    SS::S_AnimePackDesc pack;
    pack.m_name = "pack";
    for (int i = 0; i < part_count; ++i) {
        SS::S_PartDesc part;
        part.m_name = "p" + std::to_string(i);
        pack.m_parts.push_back(part);
    }
    SS::S_AnimationDesc animation;
    animation.m_name = "anim";
    animation.m_frames = SS::PlainFrames(frame_count, part_count);
    pack.m_animations.push_back(animation);
    desc.m_packs.push_back(pack);
    return desc;
}

// part_count parts in one frame, listed from the highest index down.
inline Bytes DescendingParts(int part_count) {
    SS::S_SSDataDesc desc = PlainAnimation(part_count, 1);
    auto& entries = desc.m_packs[0].m_animations[0].m_frames[0].m_entries;
    for (int k = 0; k < part_count; ++k) entries[static_cast<std::size_t>(k)].m_part = static_cast<std::int16_t>(part_count - 1 - k);
    return SS::BuildSSData(desc);
}

// part_count parts in one chain, each the parent of the next, 0.1 apart in x.
inline SS::S_SSDataDesc ChainAnimation(int part_count, int frame_count) {
    SS::S_SSDataDesc desc = PlainAnimation(part_count, frame_count);
    for (int i = 1; i < part_count; ++i)
        desc.m_packs[0].m_parts[static_cast<std::size_t>(i)].m_parent = static_cast<std::int16_t>(i - 1);
    SS::S_InitialDesc initial;
    initial.m_position[0] = 1;
    desc.m_packs[0].m_animations[0].m_initial.assign(static_cast<std::size_t>(part_count), initial);
    return desc;
}
inline Bytes Chain(int part_count, int frame_count) { return SS::BuildSSData(ChainAnimation(part_count, frame_count)); }

inline std::int32_t LoadS32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                     std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24);
}

// The one-frame animation of desc in frame_count frames that all share frame 0's
// part list: a file of a few bytes a frame that asks for parts × frame_count states.
inline Bytes SharedFrames(SS::S_SSDataDesc desc, int frame_count) {
    desc.m_packs[0].m_animations[0].m_frame_count = static_cast<std::int16_t>(frame_count);
    Bytes bytes = SS::BuildSSData(desc);
    const std::size_t pack = static_cast<std::size_t>(LoadS32(bytes, 20));
    const std::size_t animation = static_cast<std::size_t>(LoadS32(bytes, pack + 8));
    const std::size_t frame_table = static_cast<std::size_t>(LoadS32(bytes, animation + 8));
    for (int f = 1; f < frame_count; ++f) {
        for (std::size_t i = 0; i < 4; ++i) bytes[frame_table + 4 * static_cast<std::size_t>(f) + i] = bytes[frame_table + i];
    }
    return bytes;
}
inline Bytes SharedFrames(int part_count, int frame_count) {
    return SharedFrames(PlainAnimation(part_count, 1), frame_count);
}

// A chain of part_count parents in frame_count frames sharing one list: nearly
// every state has more ancestors than are composed one at a time.
inline Bytes ChainInSharedFrames(int part_count, int frame_count, std::uint16_t opacity = 255) {
    SS::S_SSDataDesc desc = ChainAnimation(part_count, 1);
    for (SS::S_InitialDesc& initial : desc.m_packs[0].m_animations[0].m_initial) initial.m_opacity = opacity;
    return SharedFrames(desc, frame_count);
}

// A resource pack of entry_count entries, each of whose data is the whole pack,
// index included: a file of 268 bytes an entry that reads as entry_count times
// its own size.
inline Bytes PackOfWholeFileEntries(int entry_count) {
    std::vector<DataKit::S_PackInput> entries;
    for (int i = 0; i < entry_count; ++i) entries.push_back({"e" + std::to_string(i), {}});
    Bytes pack;
    if (!DataKit::BuildResourcePack(entries, pack)) return {};
    const std::uint32_t size = static_cast<std::uint32_t>(pack.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        using namespace Orvin::File;
        const std::size_t at = kPackHeaderSize + kPackEntrySize * i + kPackNameSize;
        for (std::size_t k = 0; k < 4; ++k) {
            pack[at + k] = 0;  // offset
            pack[at + 4 + k] = static_cast<std::uint8_t>(size >> (8 * k));
        }
    }
    return pack;
}

}  // namespace Hostile
