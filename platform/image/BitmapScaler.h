#pragma once

#include "platform/image/BitmapSource.h"

namespace Platform::Image {

// Resizes a source by area averaging: each target pixel is the mean of the
// source area it covers, weighted by coverage. Channels are averaged straight
// (not premultiplied). Packed grey comes out as 8bppGray and indexed images as
// 32bppRGBA; every other format keeps its own.
class C_BitmapScaler final : public IC_BitmapSource {
public:
    // The source must outlive the scaler.
    ImageResult Initialize(IC_BitmapSource* source, std::uint32_t width, std::uint32_t height);

    std::uint32_t GetWidth() const override { return m_width; }
    std::uint32_t GetHeight() const override { return m_height; }
    ePixelFormat GetPixelFormat() const override { return m_format; }
    ImageResult CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) override;
    // Reads the source a row at a time and gives each target row once it is
    // complete: a large source needs no copy of its own.
    ImageResult ReadRows(IC_RowSink& sink) override;

private:
    IC_BitmapSource* m_source = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    ePixelFormat m_format = ePixelFormat::Undefined;
};

// The format the scaler gives for a source format; Undefined when it cannot scale it.
ePixelFormat ScaledFormat(ePixelFormat source);

}  // namespace Platform::Image
