/*
 * Resizes an image in one streaming pass, without holding the whole source. C_BitmapScaler pulls
 * rows from its source, through a format converter when the source's pixels cannot be averaged as
 * stored, and the source pushes them into a C_ScalingSink. That sink averages each row across,
 * adds it by weight to the target row in progress and hands finished rows to the caller's sink.
 * CopyPixels is the same path with a sink that writes to a buffer. Initialize must succeed before
 * either call can give pixels.
 */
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

// Two-byte channels are read low byte first whatever the machine's own order: 0x34, 0x12 gives
// 0x1234. StoreChannel writes them the same way.
double LoadChannel(const std::uint8_t* p, std::uint32_t bytes) {
    return bytes == 1 ? p[0] : static_cast<double>(p[0] | (p[1] << 8));
}

void StoreChannel(std::uint8_t* p, std::uint32_t bytes, double value) {
    const double top = bytes == 1 ? 255.0 : 65535.0;
    // Rounds to nearest, so 127.5 becomes 128. The clamp comes before the cast because converting
    // a double outside the integer's range is undefined.
    const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(std::floor(value + 0.5), 0.0, top));
    p[0] = static_cast<std::uint8_t>(v);
    if (bytes == 2) p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Adds the coverage of source pixels [from, to) of one axis: calls add(index, weight).
template <class F>
void ForEachCovered(double from, double to, std::uint32_t size, F add) {
    const std::uint32_t first = static_cast<std::uint32_t>(std::floor(from));
    // Capped at size so that a rounding error in to cannot lead to a read past the end of the row.
    const std::uint32_t last = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(to)), size);
    for (std::uint32_t i = first; i < last; ++i) {
        // The length of pixel i that lies inside the span. For 1.5 to 3, pixel 1 weighs 0.5 and
        // pixel 2 weighs 1.
        const double weight = std::min(to, i + 1.0) - std::max(from, static_cast<double>(i));
        if (weight > 0.0) add(i, weight);
    }
}

}  // namespace

// Palette indices cannot be averaged, since the mean of entries 2 and 4 would be entry 3, an
// unrelated colour. Those formats are therefore expanded to real channels first, and packed grey
// to whole bytes.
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
    // Cleared before the checks, so a failed call after an earlier success leaves the scaler
    // without a source and later reads return kImageBadImage.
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

namespace {

// Takes the source's rows in the target format and gives the target's rows:
// each target row is the coverage-weighted mean of the source rows it spans,
// each of those rows first averaged across.
class C_ScalingSink final : public IC_RowSink {
public:
    // The three buffers belong to the caller and must outlive the sink. line and sum hold width *
    // channels doubles each, out_row one packed target row.
    C_ScalingSink(IC_RowSink& next, S_Layout layout, std::uint32_t source_width, std::uint32_t source_height,
                  std::uint32_t width, std::uint32_t height, double* line, double* sum, std::uint8_t* out_row)
        : m_next(next), m_layout(layout), m_source_width(source_width), m_source_height(source_height),
          m_width(width), m_height(height), m_line(line), m_sum(sum), m_out_row(out_row),
          m_line_size(static_cast<std::size_t>(width) * layout.m_channels) {
        std::fill(m_sum, m_sum + m_line_size, 0.0);
    }

    // Rows must arrive once each, from the top down. Scaling 3 rows to 2, target row 0 spans 0 to
    // 1.5 and takes row 0 with weight 1 and row 1 with 0.5; it is then given out, and the loop
    // goes on to add the other half of row 1 to target row 1. When enlarging, one source row can
    // complete several target rows in a single call.
    ImageResult TakeRow(std::uint32_t sy, const std::uint8_t* row) override {
        bool averaged = false;
        while (m_y < m_height) {
            const double top = static_cast<double>(m_y) * m_source_height / m_height;
            const double bottom = static_cast<double>(m_y + 1) * m_source_height / m_height;
            const std::uint32_t first = static_cast<std::uint32_t>(std::floor(top));
            const std::uint32_t last = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(bottom)), m_source_height);
            if (sy < first) return kImageOk;  // this target row starts further down
            const double weight = std::min(bottom, sy + 1.0) - std::max(top, static_cast<double>(sy));
            if (weight > 0.0) {
                // Done at most once for a source row, however many target rows it feeds, and not
                // at all if it adds nothing.
                if (!averaged) AverageAcross(row);
                averaged = true;
                for (std::size_t i = 0; i < m_line_size; ++i) m_sum[i] += weight * m_line[i];
            }
            if (sy + 1 < last) return kImageOk;  // the target row goes on in the next source row
            for (std::size_t i = 0; i < m_line_size; ++i)
                StoreChannel(m_out_row + i * m_layout.m_channel_bytes, m_layout.m_channel_bytes, m_sum[i] / (bottom - top));
            // m_out_row is reused for the next target row, so the receiver has to use or copy it
            // before returning. An error from it ends the pass.
            const ImageResult result = m_next.TakeRow(m_y, m_out_row);
            if (!Succeeded(result)) return result;
            std::fill(m_sum, m_sum + m_line_size, 0.0);
            ++m_y;
        }
        return kImageOk;
    }

    // Tells a full pass from one where the source reported success but gave too few rows.
    bool IsComplete() const { return m_y == m_height; }

private:
    // Fills m_line with one source row resized to the target width. For pixels 10, 20, 40 scaled
    // to two, the first is (10 + 0.5 * 20) / 1.5 = 13.3 and the second (0.5 * 20 + 40) / 1.5 =
    // 33.3. Values stay as doubles, so rounding happens once, when the target row is stored.
    void AverageAcross(const std::uint8_t* row) {
        const std::uint32_t pixel_bytes = m_layout.m_channels * m_layout.m_channel_bytes;
        std::fill(m_line, m_line + m_line_size, 0.0);
        for (std::uint32_t x = 0; x < m_width; ++x) {
            const double left = static_cast<double>(x) * m_source_width / m_width;
            const double right = static_cast<double>(x + 1) * m_source_width / m_width;
            double* out = m_line + static_cast<std::size_t>(x) * m_layout.m_channels;
            ForEachCovered(left, right, m_source_width, [&](std::uint32_t sx, double wx) {
                const std::uint8_t* p = row + static_cast<std::size_t>(sx) * pixel_bytes;
                for (std::uint32_t c = 0; c < m_layout.m_channels; ++c)
                    out[c] += wx * LoadChannel(p + c * m_layout.m_channel_bytes, m_layout.m_channel_bytes);
            });
            for (std::uint32_t c = 0; c < m_layout.m_channels; ++c) out[c] /= right - left;
        }
    }

    IC_RowSink& m_next;
    const S_Layout m_layout;
    const std::uint32_t m_source_width;
    const std::uint32_t m_source_height;
    const std::uint32_t m_width;
    const std::uint32_t m_height;
    double* const m_line;
    double* const m_sum;
    std::uint8_t* const m_out_row;
    const std::size_t m_line_size;
    std::uint32_t m_y = 0;  // the target row being summed
};

}  // namespace

ImageResult C_BitmapScaler::CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) {
    if (m_source == nullptr) return kImageBadImage;
    if (buffer == nullptr || !FitsBuffer(*this, row_pitch, buffer_size)) return kImageInvalidArgument;
    C_BufferRowSink sink(buffer, row_pitch, GetMinimumRowPitch(m_width, m_format));
    return ReadRows(sink);
}

ImageResult C_BitmapScaler::ReadRows(IC_RowSink& sink) {
    if (m_source == nullptr) return kImageBadImage;
    // The source's pixels in the format the scaler gives.
    C_FormatConverter converter;
    IC_BitmapSource* input = m_source;
    if (m_source->GetPixelFormat() != m_format) {
        const ImageResult result = converter.Initialize(m_source, m_format);
        if (!Succeeded(result)) return result;
        // Points at the local converter, which therefore has to live until the ReadRows call below
        // returns.
        input = &converter;
    }
    const S_Layout layout = LayoutOf(m_format);
    // Widened before multiplying: in 32 bits, a width of 2^30 with 4 channels would wrap to 0.
    const std::size_t line_size = static_cast<std::size_t>(m_width) * layout.m_channels;
    // The nothrow form returns null on failure, which lets a shortage of memory be reported as a
    // result code instead of an exception.
    std::unique_ptr<double[]> line(new (std::nothrow) double[line_size]);
    std::unique_ptr<double[]> sum(new (std::nothrow) double[line_size]);
    std::unique_ptr<std::uint8_t[]> out_row(
        new (std::nothrow) std::uint8_t[static_cast<std::size_t>(GetMinimumRowPitch(m_width, m_format))]);
    if (!line || !sum || !out_row) return kImageOutOfMemory;
    C_ScalingSink scaling(sink, layout, m_source->GetWidth(), m_source->GetHeight(), m_width, m_height, line.get(),
                          sum.get(), out_row.get());
    const ImageResult result = input->ReadRows(scaling);
    if (!Succeeded(result)) return result;
    return scaling.IsComplete() ? kImageOk : kImageBadImage;
}

}  // namespace Platform::Image
