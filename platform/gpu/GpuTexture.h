#pragma once

// 2D textures and their shader-resource views.

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuTexture2D : public C_GpuResource {
public:
    eResourceDimension GetDimension() const override { return RESOURCE_DIMENSION_TEXTURE2D; }
    void GetDesc(S_Texture2DDesc* desc) const;

    // What the texture stands for: a sampled texture with a GL name, the
    // window's back buffer, or the window's depth-stencil buffer.
    enum eKind { KIND_SAMPLED, KIND_BACK_BUFFER, KIND_DEPTH_STENCIL };
    eKind GetKind() const { return m_kind; }
    std::uint32_t GetGlName() const { return m_gl_name; }

    C_GpuTexture2D(C_GpuDevice* device, const S_Texture2DDesc& desc, eKind kind, std::uint32_t gl_name);

private:
    ~C_GpuTexture2D() override;

    S_Texture2DDesc m_desc;
    eKind m_kind;
    std::uint32_t m_gl_name;
};

class C_GpuShaderResourceView : public C_GpuDeviceChild {
public:
    // The viewed resource, with a reference added.
    void GetResource(C_GpuResource** resource);
    void GetDesc(S_ShaderResourceViewDesc* desc) const;
    C_GpuTexture2D* Texture() const { return m_texture; }

    C_GpuShaderResourceView(C_GpuDevice* device, C_GpuTexture2D* texture, const S_ShaderResourceViewDesc& desc);

private:
    ~C_GpuShaderResourceView() override;

    C_GpuTexture2D* m_texture;  // one reference held
    S_ShaderResourceViewDesc m_desc;
};

// The texels of a sampled texture as stored, rows top first, tightly packed in
// the format's own layout (tests).
GpuResult ReadTexture2DData(C_GpuTexture2D* texture, std::vector<std::uint8_t>* data);

// Bytes per texel of a format a texture can have; 0 for any other.
std::uint32_t GetTextureFormatBytesPerPixel(eFormat format);

}  // namespace Gpu
}  // namespace Platform
