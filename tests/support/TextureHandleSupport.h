/*
 * Builds textures for tests straight from memory. One function uploads the caller's bytes through
 * the engine's global device and wraps the view in a shared handle; the other fills a square and
 * passes it on. The device must exist before either is called.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"
#include "engine/resource/texture/TextureHandle.h"

// A whole texture on the engine's device from RGBA bytes, row by row, as the
// texture loader would make it from an image file.
inline Orvin::Resource::TextureManager::TextureHandlePtr MakeTextureHandle(const std::uint8_t* rgba,
                                                                            std::uint32_t width,
                                                                            std::uint32_t height) {
    using namespace Platform::Gpu;
    S_Texture2DDesc desc;
    desc.m_width = width;
    desc.m_height = height;
    desc.m_format = FORMAT_R8G8B8A8_UNORM;
    desc.m_bind_flags = BIND_SHADER_RESOURCE;
    // Rows are tightly packed at four bytes a pixel: a width of 16 gives a pitch of 64.
    S_SubresourceData data{rgba, width * 4, 0};
    C_GpuTexture2D* texture = nullptr;
    auto handle = Orvin::Utility::MakeShared<Orvin::Resource::TextureManager::C_TextureHandle>();
    // If creation fails, no view is made, but the handle still comes back with its size and
    // corners set.
    if (Succeeded(Orvin::D3D11::g_device->m_device->CreateTexture2D(&desc, &data, &texture))) {
        Orvin::D3D11::g_device->m_device->CreateShaderResourceView(texture, nullptr, &handle->m_view);
    }
    Orvin::D3D11::SafeRelease(texture);
    handle->m_width = static_cast<std::int32_t>(width);
    handle->m_height = static_cast<std::int32_t>(height);
    // Corners 1 to 3 are top right, bottom left and bottom right; corner 0 keeps its constructed
    // value.
    handle->m_uv[1] = Orvin::Math::S_Vector2<float>(1.0f, 0.0f);
    handle->m_uv[2] = Orvin::Math::S_Vector2<float>(0.0f, 1.0f);
    handle->m_uv[3] = Orvin::Math::S_Vector2<float>(1.0f, 1.0f);
    return handle;
}

// A white square of the given side.
inline Orvin::Resource::TextureManager::TextureHandlePtr MakeWhiteTextureHandle(std::uint32_t side) {
    const std::vector<std::uint8_t> texels(side * side * 4, 255);
    return MakeTextureHandle(texels.data(), side, side);
}
