#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gpu/GpuTypes.h"

namespace Platform::Gpu {
class C_GpuDevice;
class C_GpuShaderResourceView;
}  // namespace Platform::Gpu

namespace Orvin::Resource::TextureManager {

using Platform::Gpu::GpuResult;

// Result codes of the decoder besides those of the imaging and GPU layers.
constexpr GpuResult TEXTURE_E_INVALIDARG = static_cast<GpuResult>(0x80070057u);
constexpr GpuResult TEXTURE_E_FAIL = static_cast<GpuResult>(0x80004005u);
constexpr GpuResult TEXTURE_E_NOINTERFACE = static_cast<GpuResult>(0x80004002u);
constexpr GpuResult TEXTURE_E_OUTOFMEMORY = static_cast<GpuResult>(0x8007000Eu);
// The image's pixel format has no texture format and no conversion to one.
constexpr GpuResult TEXTURE_E_NOT_SUPPORTED = static_cast<GpuResult>(0x80070032u);
// The image is larger than any texture is made from (see below).
constexpr GpuResult TEXTURE_E_IMAGE_TOO_LARGE = static_cast<GpuResult>(0x80070216u);

// The largest texture side any device takes. An image wider or taller is
// refused from its header; one between a smaller device's limit and this is
// scaled down to that limit.
constexpr std::uint32_t kMaxImageSide = 16384;
// The most pixels an image may have. Decoding costs time and memory with the
// pixels of the image, whatever texture it becomes, and a few hundred kilobytes
// of file can claim billions. 4096 × 2048 (a 3840 × 2160 screen fits) decodes
// in a fraction of a second, its texture takes at most 64 MiB (16 bits a
// channel), and it leaves the game's largest image, 1280 × 720, a margin of
// nine times its pixels.
constexpr std::uint64_t kMaxImagePixels = std::uint64_t{4096} * 2048;

// Whether a width × height image may be decoded at all.
bool IsImageSizeAllowed(std::uint32_t width, std::uint32_t height);

// The largest texture side a device of that feature level takes.
std::uint32_t GetTextureSizeLimit(Platform::Gpu::eFeatureLevel level);

// The texture size of a width × height image under the limit: unchanged when
// both sides fit, otherwise the longer side becomes the limit and the other
// keeps the aspect (truncated, at least 1).
void ComputeTextureSize(std::uint32_t width, std::uint32_t height, std::uint32_t limit, std::uint32_t& out_width,
                        std::uint32_t& out_height);

// Decodes an image held in memory into a one-level 2D texture and its view.
// Every failure leaves *view null and is returned as its code.
GpuResult CreateWicTextureFromMemory(Platform::Gpu::C_GpuDevice* device, const std::uint8_t* bytes, std::size_t count,
                                     Platform::Gpu::C_GpuShaderResourceView** view);

// The same with the size limit given instead of taken from the device.
GpuResult CreateWicTextureFromMemory(Platform::Gpu::C_GpuDevice* device, const std::uint8_t* bytes, std::size_t count,
                                     Platform::Gpu::C_GpuShaderResourceView** view, std::uint32_t size_limit);

}  // namespace Orvin::Resource::TextureManager
