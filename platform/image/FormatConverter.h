#pragma once

#include "platform/image/BitmapSource.h"

namespace Platform::Image {

// Presents a source in another pixel format. Reaches every format a PNG frame
// or the scaler can give from: 8bppGray (from grey sources), 16bppGray, 24bppBGR,
// 32bppBGRA, 32bppRGBA, 48bppRGB and 64bppRGBA. Palette entries keep their alpha.
class C_FormatConverter final : public IC_BitmapSource {
public:
    // The source must outlive the converter.
    ImageResult Initialize(IC_BitmapSource* source, ePixelFormat target);

    std::uint32_t GetWidth() const override { return m_source ? m_source->GetWidth() : 0; }
    std::uint32_t GetHeight() const override { return m_source ? m_source->GetHeight() : 0; }
    ePixelFormat GetPixelFormat() const override { return m_target; }
    ImageResult CopyPixels(std::uint32_t row_pitch, std::uint64_t buffer_size, std::uint8_t* buffer) override;
    // Converts the source's rows as they come.
    ImageResult ReadRows(IC_RowSink& sink) override;

private:
    IC_BitmapSource* m_source = nullptr;
    ePixelFormat m_target = ePixelFormat::Undefined;
};

bool CanConvert(ePixelFormat source, ePixelFormat target);

}  // namespace Platform::Image
