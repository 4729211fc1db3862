#include "platform/image/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace Platform::Image::Png {

namespace {

struct S_MemoryReader {
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset;
};

// libpng's error handler must not return: back to the setjmp of the caller.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings (a bad ancillary chunk and the like) are not worth a message.
void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    S_MemoryReader* reader = static_cast<S_MemoryReader*>(png_get_io_ptr(png));
    if (length > reader->m_size - reader->m_offset) png_error(png, "truncated");
    std::memcpy(out, reader->m_data + reader->m_offset, length);
    reader->m_offset += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
    S_Encoded* out = static_cast<S_Encoded*>(png_get_io_ptr(png));
    if (length > out->m_capacity - out->m_size) {
        std::size_t capacity = out->m_capacity == 0 ? 4096 : out->m_capacity;
        while (capacity - out->m_size < length) {
            if (capacity > SIZE_MAX / 2) png_error(png, "too large");
            capacity *= 2;
        }
        void* grown = std::realloc(out->m_data, capacity);
        if (grown == nullptr) png_error(png, "out of memory");
        out->m_data = static_cast<std::uint8_t*>(grown);
        out->m_capacity = capacity;
    }
    std::memcpy(out->m_data + out->m_size, data, length);
    out->m_size += length;
}

void FlushMemory(png_structp) {}

// What libpng holds for one decoder, counted through its allocator: the cost of
// a file beyond the caller's rows, which chunks passed over must not add to.
struct S_MemoryTally {
    std::uint64_t m_held = 0;
    std::uint64_t m_peak = 0;
};

// Each block carries its size in front, where the free can find it; the
// header keeps the block as aligned as malloc's.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

png_voidp AllocateCounted(png_structp png, png_alloc_size_t size) {
    if (size > SIZE_MAX - kBlockHeader) return nullptr;
    std::uint8_t* block = static_cast<std::uint8_t*>(std::malloc(size + kBlockHeader));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    S_MemoryTally* tally = static_cast<S_MemoryTally*>(png_get_mem_ptr(png));
    tally->m_held += size;
    tally->m_peak = std::max(tally->m_peak, tally->m_held);
    return block + kBlockHeader;
}

void FreeCounted(png_structp png, png_voidp pointer) {
    if (pointer == nullptr) return;
    std::uint8_t* block = static_cast<std::uint8_t*>(pointer) - kBlockHeader;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    static_cast<S_MemoryTally*>(png_get_mem_ptr(png))->m_held -= size;
    std::free(block);
}

// The header fields, read once libpng has parsed everything before the image data.
void FillHeader(png_structp png, png_infop info, S_Header* header) {
    header->m_width = png_get_image_width(png, info);
    header->m_height = png_get_image_height(png, info);
    header->m_bit_depth = png_get_bit_depth(png, info);
    header->m_colour_type = png_get_color_type(png, info);
    header->m_interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    header->m_has_transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    png_colorp colours = nullptr;
    int colour_count = 0;
    if (png_get_PLTE(png, info, &colours, &colour_count) != 0) {
        if (colour_count > 256) colour_count = 256;
        png_bytep alpha = nullptr;
        int alpha_count = 0;
        if (header->m_has_transparency) png_get_tRNS(png, info, &alpha, &alpha_count, nullptr);
        for (int i = 0; i < colour_count; ++i) {
            std::array<std::uint8_t, 4>& entry = header->m_palette.m_entries[static_cast<std::size_t>(i)];
            entry[0] = colours[i].red;
            entry[1] = colours[i].green;
            entry[2] = colours[i].blue;
            entry[3] = (alpha != nullptr && i < alpha_count) ? alpha[i] : 255;
        }
        header->m_palette.m_count = static_cast<std::uint32_t>(colour_count);
    }

    int intent = 0;
    if (png_get_sRGB(png, info, &intent) != 0) {
        header->m_has_srgb = true;
        header->m_srgb_intent = static_cast<std::uint8_t>(intent);
    }
}

// The transformations that turn the file's rows into the layout of format.
void SetTransforms(png_structp png, png_infop info, ePixelFormat format) {
    const int colour = png_get_color_type(png, info);
    const bool gray = (colour & PNG_COLOR_MASK_COLOR) == 0;
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    switch (format) {
        case ePixelFormat::Gray16bpp:
        case ePixelFormat::RGB48bpp: png_set_swap(png); break;
        case ePixelFormat::BGR24bpp: png_set_bgr(png); break;
        case ePixelFormat::BGRA32bpp:
            if (gray && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
            if (transparency) png_set_tRNS_to_alpha(png);
            if (gray) png_set_gray_to_rgb(png);
            png_set_bgr(png);
            break;
        case ePixelFormat::RGBA64bpp:
            if (transparency) png_set_tRNS_to_alpha(png);
            if (gray) png_set_gray_to_rgb(png);
            png_set_swap(png);
            break;
        default: break;  // packed grey and indexed rows stay as stored
    }
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
}

// A texture takes from the chunks before the image data only the palette, its
// transparency and the sRGB mark, each a few hundred bytes at most. libpng would
// otherwise inflate every text chunk and colour profile, up to 8 MB each and a
// thousand of them a file, and keep them; passed over, a chunk costs no more
// than the checksum of its bytes. An unknown critical chunk is still refused.
void ReadOnlyChunksInUse(png_structp png) {
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND, known to libpng or not.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte kInUse[] = {'s', 'R', 'G', 'B', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kInUse, 1);
}

// Runs body, which calls into libpng; a libpng error in it jumps straight back
// here, so body must hold nothing that needs destroying.
template <typename F>
ImageResult Guarded(png_structp png, F body) {
    if (setjmp(png_jmpbuf(png))) return kImageBadImage;
    body();
    return kImageOk;
}

std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The bytes of every IDAT chunk, as far as they are present in the file.
std::uint64_t CountImageDataBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    std::size_t offset = 8;  // past the signature
    while (size - offset >= 8) {
        const std::uint32_t length = LoadBigEndian32(data + offset);
        const bool is_data = std::memcmp(data + offset + 4, "IDAT", 4) == 0;
        const bool is_end = std::memcmp(data + offset + 4, "IEND", 4) == 0;
        offset += 8;
        const std::size_t present = std::min<std::size_t>(length, size - offset);
        if (is_data) total += present;
        if (is_end || present < length || size - offset - present < 4) break;
        offset += present + 4;  // the data and its checksum
    }
    return total;
}

// Samples a pixel of the colour type stores.
std::uint32_t ChannelsOf(int colour_type) {
    switch (colour_type) {
        case kColourRgb: return 3;
        case kColourGrayAlpha: return 2;
        case kColourRgba: return 4;
        default: return 1;  // grey, palette
    }
}

}  // namespace

bool RowsFitImageData(const S_Header& header) {
    // A deflate stream expands at most 1032 : 1 (a 258-byte match coded in two
    // bits), however it is split into chunks.
    constexpr unsigned __int128 kMaximumExpansion = 1032;
    const unsigned __int128 bits_per_row =
        static_cast<unsigned __int128>(header.m_width) * ChannelsOf(header.m_colour_type) *
        static_cast<std::uint32_t>(header.m_bit_depth);
    const unsigned __int128 limit = static_cast<unsigned __int128>(header.m_image_data_bytes) * kMaximumExpansion;
    unsigned __int128 raw;
    if (header.m_interlaced) {
        // The passes hold every pixel once (their filter bytes only add).
        raw = (bits_per_row * header.m_height + 7) / 8;
    } else {
        raw = static_cast<unsigned __int128>(header.m_height) * (1 + (bits_per_row + 7) / 8);  // a filter byte a row
    }
    return raw <= limit;
}

bool HasSignature(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

struct C_PngReader::S_Decoder {
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    S_MemoryReader m_reader{};
    S_MemoryTally m_tally;
};

void C_PngReader::Destroy(S_Decoder* decoder) {
    if (decoder == nullptr) return;
    png_destroy_read_struct(&decoder->m_png, &decoder->m_info, nullptr);
    m_peak_decoder_bytes = std::max(m_peak_decoder_bytes, decoder->m_tally.m_peak);
    delete decoder;
}

ImageResult C_PngReader::TakeDecoder(S_Decoder** taken) {
    *taken = std::exchange(m_decoder, nullptr);
    if (*taken != nullptr) return kImageOk;
    if (!HasSignature(m_data, m_size)) return kImageUnknownFormat;
    S_Decoder* decoder = new (std::nothrow) S_Decoder;
    if (decoder == nullptr) return kImageOutOfMemory;
    decoder->m_reader = {m_data, m_size, 0};
    decoder->m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning, &decoder->m_tally,
                                              AllocateCounted, FreeCounted);
    if (decoder->m_png != nullptr) decoder->m_info = png_create_info_struct(decoder->m_png);
    if (decoder->m_info == nullptr) {
        Destroy(decoder);
        return kImageOutOfMemory;
    }
    const ImageResult result = Guarded(decoder->m_png, [decoder] {
        png_set_read_fn(decoder->m_png, &decoder->m_reader, ReadFromMemory);
        ReadOnlyChunksInUse(decoder->m_png);
        png_read_info(decoder->m_png, decoder->m_info);
    });
    if (!Succeeded(result)) {
        Destroy(decoder);
        return result;
    }
    *taken = decoder;
    return kImageOk;
}

ImageResult C_PngReader::Open(const std::uint8_t* data, std::size_t size, S_Header* header) {
    Close();
    m_data = data;
    m_size = size;
    m_peak_decoder_bytes = 0;
    const ImageResult result = TakeDecoder(&m_decoder);
    if (!Succeeded(result)) return result;
    FillHeader(m_decoder->m_png, m_decoder->m_info, header);
    header->m_image_data_bytes = CountImageDataBytes(data, size);
    return kImageOk;
}

void C_PngReader::Close() {
    Destroy(m_decoder);
    m_decoder = nullptr;
    m_data = nullptr;
    m_size = 0;
}

std::uint64_t C_PngReader::GetPeakDecoderBytes() const {
    return std::max(m_peak_decoder_bytes, m_decoder != nullptr ? m_decoder->m_tally.m_peak : 0);
}

ImageResult C_PngReader::ReadPixels(ePixelFormat format, std::uint8_t** rows, std::uint64_t row_bytes) {
    S_Decoder* decoder = nullptr;
    ImageResult result = TakeDecoder(&decoder);
    if (!Succeeded(result)) return result;
    png_structp png = decoder->m_png;
    png_infop info = decoder->m_info;
    result = Guarded(png, [png, info, format, rows, row_bytes] {
        SetTransforms(png, info, format);
        png_read_update_info(png, info);
        // The rows must be exactly as wide as the transformed data, or libpng would
        // write past them.
        if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "row size");
        png_read_image(png, rows);
    });
    Destroy(decoder);
    return result;
}

ImageResult C_PngReader::ReadRowByRow(ePixelFormat format, std::uint8_t* row, std::uint64_t row_bytes,
                                      IC_RowSink& sink) {
    S_Decoder* decoder = nullptr;
    ImageResult result = TakeDecoder(&decoder);
    if (!Succeeded(result)) return result;
    png_structp png = decoder->m_png;
    png_infop info = decoder->m_info;
    ImageResult sink_result = kImageOk;
    result = Guarded(png, [&] {
        SetTransforms(png, info, format);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != row_bytes || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
            png_error(png, "row size");
        for (std::uint32_t y = 0, height = png_get_image_height(png, info); y < height; ++y) {
            png_read_row(png, row, nullptr);
            sink_result = sink.TakeRow(y, row);
            if (!Succeeded(sink_result)) return;
        }
    });
    Destroy(decoder);
    return Succeeded(result) ? sink_result : result;
}

void FreeEncoded(S_Encoded* encoded) {
    std::free(encoded->m_data);
    encoded->m_data = nullptr;
    encoded->m_size = 0;
    encoded->m_capacity = 0;
}

ImageResult Encode(const S_EncodeDescription& d, S_Encoded* out) {
    if (out == nullptr || d.m_rows == nullptr || d.m_width == 0 || d.m_height == 0) return kImageInvalidArgument;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (png == nullptr) return kImageOutOfMemory;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return kImageOutOfMemory;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        FreeEncoded(out);
        return kImageInvalidArgument;
    }
    png_set_write_fn(png, out, WriteToMemory, FlushMemory);
    png_set_IHDR(png, info, d.m_width, d.m_height, d.m_bit_depth, d.m_colour_type,
                 d.m_interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    png_byte alpha[256];
    if (d.m_colour_type == kColourPalette && d.m_palette != nullptr) {
        int count = static_cast<int>(d.m_palette->m_count > 256 ? 256 : d.m_palette->m_count);
        int alpha_count = 0;
        for (int i = 0; i < count; ++i) {
            const std::array<std::uint8_t, 4>& entry = d.m_palette->m_entries[static_cast<std::size_t>(i)];
            colours[i].red = entry[0];
            colours[i].green = entry[1];
            colours[i].blue = entry[2];
            alpha[i] = entry[3];
            if (entry[3] != 255) alpha_count = i + 1;
        }
        png_set_PLTE(png, info, colours, count);
        if (alpha_count > 0) png_set_tRNS(png, info, alpha, alpha_count, nullptr);
    }
    if (d.m_has_transparent_colour && (d.m_colour_type == kColourGray || d.m_colour_type == kColourRgb)) {
        png_color_16 colour{};
        colour.gray = d.m_transparent[0];
        colour.red = d.m_transparent[0];
        colour.green = d.m_transparent[1];
        colour.blue = d.m_transparent[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (d.m_srgb) png_set_sRGB(png, info, d.m_srgb_intent);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(d.m_rows));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return kImageOk;
}

}  // namespace Platform::Image::Png
