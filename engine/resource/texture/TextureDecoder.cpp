/*
 * Turns an encoded image in memory into a one-level 2D texture and hands back its shader resource
 * view. CreateWicTextureFromMemory checks the arguments and opens the frame;
 * CreateTextureFromFrame then settles size and format from the header alone, before it allocates a
 * buffer and has the pixels decoded into it. S_FormatChoice carries the format decision through
 * the steps, each of which may revise it. Failures come back as result codes, including a failed
 * allocation of the pixel buffer.
 */
#include "engine/resource/texture/TextureDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "engine/resource/texture/TextureFormat.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuTexture.h"
#include "platform/image/BitmapScaler.h"
#include "platform/image/FormatConverter.h"
#include "platform/image/ImageFrame.h"

namespace Orvin::Resource::TextureManager {

namespace G = Platform::Gpu;
namespace I = Platform::Image;

namespace {

// The image's pixel format, the format it is copied out in and the texture's.
struct S_FormatChoice {
    WicPixelFormat m_source = WicPixelFormat::Undefined;
    WicPixelFormat m_copy = WicPixelFormat::Undefined;
    DxgiFormat m_texture = G::FORMAT_UNKNOWN;
    // Bits per pixel of m_copy. The row pitch comes from it and the pixels are uploaded as
    // m_texture, so whoever changes one of the three must change the others to match.
    std::uint32_t m_bits = 0;
};

// A format with a texture counterpart is copied as it is; any other takes one step through the
// conversion table. BGRA32bpp stays itself, while RGB24bpp has no counterpart, is converted to
// RGBA32bpp and becomes R8G8B8A8_UNORM at 32 bits.
GpuResult ChooseFormats(WicPixelFormat source, S_FormatChoice& choice) {
    choice.m_source = source;
    choice.m_copy = source;
    choice.m_texture = WicToDxgiFormat(source);
    if (choice.m_texture == G::FORMAT_UNKNOWN) {
        // This format has no row in the conversion table; the early return gives it TEXTURE_E_FAIL
        // rather than TEXTURE_E_NOT_SUPPORTED.
        if (source == WicPixelFormat::RGBFixedPoint96bpp) return TEXTURE_E_FAIL;
        const S_WicConversion* row = nullptr;
        for (const S_WicConversion& candidate : WicConversionTable) {
            if (candidate.m_source == source) {
                row = &candidate;
                break;
            }
        }
        if (row == nullptr) return TEXTURE_E_NOT_SUPPORTED;
        choice.m_copy = row->m_target;
        choice.m_texture = WicToDxgiFormat(choice.m_copy);
        // Every target in the table has a texture format; this catches a row added without one.
        if (choice.m_texture == G::FORMAT_UNKNOWN) return TEXTURE_E_NOT_SUPPORTED;
    }
    choice.m_bits = GetWicBitsPerPixel(choice.m_copy);
    return choice.m_bits == 0 ? TEXTURE_E_FAIL : 0;
}

// A one-channel texture samples as red. Grey images are widened to RGBA so
// that they show grey; 16-bit grey keeps its precision. This comes after the
// sRGB mark: a grey texture has no sRGB form, so the widened one must not gain
// one either and samples the stored values as they are.
void WidenGray(S_FormatChoice& choice) {
    // Black-and-white and 2- or 4-bit grey images arrive here too, since the conversion table
    // sends them to Gray8bpp. Replacing m_copy means their pixels are converted straight from the
    // frame's format to RGBA.
    if (choice.m_texture == G::FORMAT_R8_UNORM) {
        choice.m_copy = WicPixelFormat::RGBA32bpp;
        choice.m_texture = G::FORMAT_R8G8B8A8_UNORM;
        choice.m_bits = 32;
    } else if (choice.m_texture == G::FORMAT_R16_UNORM) {
        choice.m_copy = WicPixelFormat::RGBA64bpp;
        choice.m_texture = G::FORMAT_R16G16B16A16_UNORM;
        choice.m_bits = 64;
    }
}

bool IsSrgb(const I::C_ImageFrame& frame) {
    const I::C_MetadataQueryReader* reader = frame.GetMetadataQueryReader();
    if (reader == nullptr) return false;
    I::S_MetadataValue value;
    // A PNG counts as sRGB when it has a rendering intent at all, whatever its value. Other
    // containers must name the colour space, where 1 is sRGB in Exif.
    if (reader->GetContainerFormat() == I::eContainerFormat::Png)
        return reader->GetMetadataByName("/sRGB/RenderingIntent", &value) &&
               value.m_type == I::eMetadataType::UnsignedByte;
    return reader->GetMetadataByName("System.Image.ColorSpace", &value) &&
           value.m_type == I::eMetadataType::UnsignedShort && value.m_value == 1;
}

// The frame's pixels at the texture size in the copy format.
GpuResult CopyFramePixels(I::C_ImageFrame& frame, const S_FormatChoice& choice, std::uint32_t width,
                          std::uint32_t height, std::uint32_t row_pitch, std::uint64_t size, std::uint8_t* buffer) {
    I::C_FormatConverter converter;
    I::C_BitmapScaler scaler;
    // Points at the last stage of the chain frame, scaler, converter, with stages that are not
    // needed left out. The scaler and converter are declared outside the branches because this may
    // point at them until the final copy.
    I::IC_BitmapSource* source = &frame;
    GpuResult result = 0;
    if (width != frame.GetWidth() || height != frame.GetHeight()) {
        result = scaler.Initialize(&frame, width, height);
        if (!G::Succeeded(result)) return result;
        source = &scaler;
    }
    if (source->GetPixelFormat() != choice.m_copy) {
        result = converter.Initialize(source, choice.m_copy);
        if (!G::Succeeded(result)) return result;
        source = &converter;
    }
    return source->CopyPixels(row_pitch, size, buffer);
}

GpuResult CreateTextureFromFrame(G::C_GpuDevice* device, I::C_ImageFrame& frame, std::uint32_t limit,
                                 G::C_GpuShaderResourceView** view) {
    // Only the header has been read: nothing of the image's size exists yet.
    if (!IsImageSizeAllowed(frame.GetWidth(), frame.GetHeight())) return TEXTURE_E_IMAGE_TOO_LARGE;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ComputeTextureSize(frame.GetWidth(), frame.GetHeight(), limit, width, height);

    S_FormatChoice choice;
    GpuResult result = ChooseFormats(frame.GetPixelFormat(), choice);
    if (!G::Succeeded(result)) return result;
    if (IsSrgb(frame)) choice.m_texture = MakeSrgb(choice.m_texture);
    WidenGray(choice);

    std::uint32_t support = 0;
    if (!G::Succeeded(device->CheckFormatSupport(choice.m_texture, &support)) ||
        (support & G::FORMAT_SUPPORT_TEXTURE2D) == 0) {
        // The device cannot make a 2D texture of the chosen format, so all three fields move to
        // plain 8-bit RGBA together, before the pitch is worked out from them.
        choice.m_texture = G::FORMAT_R8G8B8A8_UNORM;
        choice.m_copy = WicPixelFormat::RGBA32bpp;
        choice.m_bits = 32;
    }

    // In 64 bits and rounded up to whole bytes: 1280 pixels of 32 bits give 5120 bytes a row, and
    // 720 rows 3,686,400 bytes.
    const std::uint64_t row_pitch = (std::uint64_t{width} * choice.m_bits + 7) / 8;
    if (row_pitch > std::numeric_limits<std::uint32_t>::max() ||
        row_pitch > std::numeric_limits<std::size_t>::max() / height)
        return TEXTURE_E_OUTOFMEMORY;
    const std::uint64_t image_size = row_pitch * height;
    std::unique_ptr<std::uint8_t[]> pixels(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(image_size)]);
    if (!pixels) return TEXTURE_E_OUTOFMEMORY;

    result = CopyFramePixels(frame, choice, width, height, static_cast<std::uint32_t>(row_pitch), image_size,
                             pixels.get());
    if (!G::Succeeded(result)) return result;

    G::S_Texture2DDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_mip_levels = 1;
    desc.m_array_size = 1;
    desc.m_format = choice.m_texture;
    desc.m_usage = G::USAGE_DEFAULT;
    desc.m_bind_flags = G::BIND_SHADER_RESOURCE;
    G::S_SubresourceData initial;
    initial.m_data = pixels.get();
    initial.m_pitch = static_cast<std::uint32_t>(row_pitch);
    // Clamped rather than cut to its low 32 bits.
    initial.m_slice_pitch = static_cast<std::uint32_t>(std::min<std::uint64_t>(image_size, 0xFFFFFFFFu));
    G::C_GpuTexture2D* texture = nullptr;
    result = device->CreateTexture2D(&desc, &initial, &texture);
    if (G::Succeeded(result) && texture != nullptr) {
        G::S_ShaderResourceViewDesc view_desc;
        view_desc.m_format = choice.m_texture;
        view_desc.m_view_dimension = G::SRV_DIMENSION_TEXTURE2D;
        view_desc.m_most_detailed_mip = 0;
        view_desc.m_mip_levels = 1;
        result = device->CreateShaderResourceView(texture, &view_desc, view);
        // The view keeps its own reference to the texture, so this one is dropped either way; if
        // no view was made, the texture goes with it.
        G::ReleaseAndClear(texture);
    }
    return result;
}

}  // namespace

std::uint32_t GetTextureSizeLimit(G::eFeatureLevel level) {
    switch (level) {
        case G::FEATURE_LEVEL_9_1:
        case G::FEATURE_LEVEL_9_2: return 2048;
        case G::FEATURE_LEVEL_9_3: return 4096;
        case G::FEATURE_LEVEL_10_0:
        case G::FEATURE_LEVEL_10_1: return 8192;
        default: return 16384;
    }
}

bool IsImageSizeAllowed(std::uint32_t width, std::uint32_t height) {
    // Both limits are inclusive and both must hold: 4096 × 2048 and 16384 × 512 are just allowed,
    // 4096 × 2160 has too many pixels, and 16384 × 16384 passes only the side test.
    return width <= kMaxImageSide && height <= kMaxImageSide &&
           std::uint64_t{width} * std::uint64_t{height} <= kMaxImagePixels;
}

void ComputeTextureSize(std::uint32_t width, std::uint32_t height, std::uint32_t limit, std::uint32_t& out_width,
                        std::uint32_t& out_height) {
    out_width = width;
    out_height = height;
    if (width <= limit && height <= limit) return;
    // Height over width, so the wide case multiplies by it and the tall one divides. At a limit of
    // 2048, 4000 × 1000 has aspect 0.25 and becomes 2048 × 512; 1000 × 4000 has aspect 4 and
    // becomes 512 × 2048.
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    if (width > height) {
        out_width = limit;
        out_height = static_cast<std::uint32_t>(static_cast<float>(limit) * aspect);
    } else {
        out_height = limit;
        out_width = static_cast<std::uint32_t>(static_cast<float>(limit) / aspect);
    }
    // A very thin image still keeps one row or column.
    if (out_width == 0) out_width = 1;
    // 16384 × 4 at a limit of 2048 gives a height of 0.5, which truncates to 0 and is raised to 1
    // here.
    if (out_height == 0) out_height = 1;
}

GpuResult CreateWicTextureFromMemory(G::C_GpuDevice* device, const std::uint8_t* bytes, std::size_t count,
                                     G::C_GpuShaderResourceView** view) {
    // A null device is not asked for its level; the overload reports it as an invalid argument
    // before it looks at the limit.
    const std::uint32_t limit = device != nullptr ? GetTextureSizeLimit(device->GetFeatureLevel()) : 0;
    return CreateWicTextureFromMemory(device, bytes, count, view, limit);
}

GpuResult CreateWicTextureFromMemory(G::C_GpuDevice* device, const std::uint8_t* bytes, std::size_t count,
                                     G::C_GpuShaderResourceView** view, std::uint32_t size_limit) {
    // Cleared before any check, so that the early returns leave no stale view with the caller.
    if (view != nullptr) *view = nullptr;
    if (device == nullptr || bytes == nullptr || view == nullptr) return TEXTURE_E_INVALIDARG;
    if (count == 0) return TEXTURE_E_FAIL;
    // A limit of 0 would otherwise shrink every image to a single pixel.
    if (size_limit == 0) return TEXTURE_E_INVALIDARG;
    I::C_ImageFrame frame;
    const GpuResult result = frame.Initialize(bytes, count);
    if (!G::Succeeded(result)) return result;
    return CreateTextureFromFrame(device, frame, size_limit, view);
}

}  // namespace Orvin::Resource::TextureManager
