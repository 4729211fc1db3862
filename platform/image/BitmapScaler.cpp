#include "platform/image/BitmapScaler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "platform/image/FormatConverter.h"
#include "platform/image/PixelRows.h"

namespace Platform::Image {

namespace {

struct S_Layout {
    std::uint32_t m_channels;
    std::uint32_t m_channel_bytes;
};

S_Layout LayoutOf(ePixelFormat format) {
    switch (format) {
        case ePixelFormat::Gray8bpp: return {1, 1};
        case ePixelFormat::Gray16bpp: return {1, 2};
        case ePixelFormat::BGR24bpp: return {3, 1};
        case ePixelFormat::RGB48bpp: return {3, 2};
        case ePixelFormat::RGBA64bpp: return {4, 2};
        default: return {4, 1};  // BGRA32bpp, RGBA32bpp
    }
}

double LoadChannel(const std::uint8_t* p, std::uint32_t bytes) {
    return bytes == 1 ? p[0] : static_cast<double>(p[0] | (p[1] << 8));
}

void StoreChannel(std::uint8_t* p, std::uint32_t bytes, double value) {
    const double top = bytes == 1 ? 255.0 : 65535.0;
    const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(std::floor(value + 0.5), 0.0, top));
    p[0] = static_cast<std::uint8_t>(v);
    if (bytes == 2) p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Adds the coverage of source pixels [from, to) of one axis: calls add(index, weight).
template <class F>
void ForEachCovered(double from, double to, std::uint32_t size, F add) {
    const std::uint32_t first = static_cast<std::uint32_t>(std::floor(from));
    const std::uint32_t last = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(to)), size);
    for (std::uint32_t i = first; i < last; ++i) {
        const double weight = std::min(to, i + 1.0) - std::max(from, static_cast<double>(i));
        if (weight > 0.0) add(i, weight);
    }
}

}  // namespace

ePixelFormat ScaledFormat(ePixelFormat source) {
    switch (source) {
        case ePixelFormat::BlackWhite:
        case ePixelFormat::Gray2bpp:
        case ePixelFormat::Gray4bpp: return ePixelFormat::Gray8bpp;
        case ePixelFormat::Indexed1bpp:
        case ePixelFormat::Indexed2bpp:
        case ePixelFormat::Indexed4bpp:
        case ePixelFormat::Indexed8bpp: return ePixelFormat::RGBA32bpp;
        case ePixelFormat::Gray8bpp:
        case ePixelFormat::Gray16bpp:
        case ePixelFormat::BGR24bpp:
        case ePixelFormat::BGRA32bpp:
        case ePixelFormat::RGBA32bpp:
        case ePixelFormat::RGB48bpp:
        case ePixelFormat::RGBA64bpp: return source;
        default: return ePixelFormat::Undefined;
    }
}

ImageResult C_BitmapScaler::Initialize(IC_BitmapSource* source, std::uint32_t width, std::uint32_t height) {
    m_source = nullptr;
    m_format = ePixelFormat::Undefined;
    if (source == nullptr || width == 0 || height == 0 || source->GetWidth() == 0 || source->GetHeight() == 0)
        return kImageInvalidArgument;
    const ePixelFormat format = ScaledFormat(source->GetPixelFormat());
    if (format == ePixelFormat::Undefined) return kImageUnsupportedConversion;
    m_source = source;
    m_width = width;
    m_height = height;
    m_format = format;
    return kImageOk;
}

ImageResult C_BitmapScaler::CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) {
    if (m_source == nullptr) return kImageBadImage;
    if (buffer == nullptr || !FitsBuffer(*this, row_pitch, buffer_size)) return kImageInvalidArgument;

    // The source's pixels in the format the scaler gives.
    C_FormatConverter converter;
    IC_BitmapSource* input = m_source;
    if (m_source->GetPixelFormat() != m_format) {
        const ImageResult result = converter.Initialize(m_source, m_format);
        if (!Succeeded(result)) return result;
        input = &converter;
    }
    ImageResult result = kImageOk;
    std::uint64_t source_pitch = 0;
    std::unique_ptr<std::uint8_t[]> pixels(CopyWholeImage(*input, &source_pitch, &result));
    if (!pixels) return result;

    const S_Layout layout = LayoutOf(m_format);
    const std::uint32_t pixel_bytes = layout.m_channels * layout.m_channel_bytes;
    const std::uint32_t source_width = m_source->GetWidth();
    const std::uint32_t source_height = m_source->GetHeight();
    const std::size_t line_size = static_cast<std::size_t>(m_width) * layout.m_channels;
    std::unique_ptr<double[]> line(new (std::nothrow) double[line_size]);
    std::unique_ptr<double[]> sum(new (std::nothrow) double[line_size]);
    if (!line || !sum) return kImageOutOfMemory;

    for (std::uint32_t y = 0; y < m_height; ++y) {
        const double top = static_cast<double>(y) * source_height / m_height;
        const double bottom = static_cast<double>(y + 1) * source_height / m_height;
        std::fill(sum.get(), sum.get() + line_size, 0.0);
        ForEachCovered(top, bottom, source_height, [&](std::uint32_t sy, double wy) {
            const std::uint8_t* row = pixels.get() + source_pitch * sy;
            std::fill(line.get(), line.get() + line_size, 0.0);
            for (std::uint32_t x = 0; x < m_width; ++x) {
                const double left = static_cast<double>(x) * source_width / m_width;
                const double right = static_cast<double>(x + 1) * source_width / m_width;
                double* out = line.get() + static_cast<std::size_t>(x) * layout.m_channels;
                ForEachCovered(left, right, source_width, [&](std::uint32_t sx, double wx) {
                    const std::uint8_t* p = row + static_cast<std::size_t>(sx) * pixel_bytes;
                    for (std::uint32_t c = 0; c < layout.m_channels; ++c)
                        out[c] += wx * LoadChannel(p + c * layout.m_channel_bytes, layout.m_channel_bytes);
                });
                for (std::uint32_t c = 0; c < layout.m_channels; ++c) out[c] /= right - left;
            }
            for (std::size_t i = 0; i < line_size; ++i) sum[i] += wy * line[i];
        });
        std::uint8_t* out_row = buffer + static_cast<std::uint64_t>(row_pitch) * y;
        for (std::size_t i = 0; i < line_size; ++i)
            StoreChannel(out_row + i * layout.m_channel_bytes, layout.m_channel_bytes, sum[i] / (bottom - top));
    }
    return kImageOk;
}

}  // namespace Platform::Image
