#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/utility/SharedPtr.h"

namespace Platform::Gpu {
class C_GpuShaderResourceView;
}

namespace Orvin::Resource::TextureManager {

using ShaderResourceView = Platform::Gpu::C_GpuShaderResourceView;

// A whole texture or a rectangular region of one.
class IC_TextureHandle {
public:
    virtual ~IC_TextureHandle() = default;
    virtual std::int32_t GetWidth() const = 0;
    virtual std::int32_t GetHeight() const = 0;
    // Corner 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    virtual Math::S_Vector2<float> GetUV(std::int32_t corner) const = 0;
    // A region answers with its parent's view.
    virtual ShaderResourceView* GetShaderResourceView() const = 0;
};

class C_TextureHandle final : public IC_TextureHandle {
public:
    C_TextureHandle() = default;
    ~C_TextureHandle() override;
    C_TextureHandle(const C_TextureHandle&) = delete;
    C_TextureHandle& operator=(const C_TextureHandle&) = delete;

    std::int32_t GetWidth() const override { return m_width; }
    std::int32_t GetHeight() const override { return m_height; }
    Math::S_Vector2<float> GetUV(std::int32_t corner) const override;
    ShaderResourceView* GetShaderResourceView() const override;

    ShaderResourceView* m_view = nullptr;    // owned; null for a region
    IC_TextureHandle* m_parent = nullptr;    // not owning; null for a whole texture
    Math::S_Vector2<float> m_uv[4];
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};

using TextureHandlePtr = Utility::C_SharedPtr<IC_TextureHandle>;

// A whole texture from path + ".png". Never empty: an image that cannot be read
// or decoded gives a 0 × 0 handle without view.
TextureHandlePtr LoadTexture(const char* path);

// Reads the file and decodes it into a texture on the engine's device; true
// when a view was made.
bool LoadTextureFile(const char* path, ShaderResourceView** view);

// Size of the texture behind the view; 0 × 0 for a null view.
void QueryTextureDimensions(ShaderResourceView* view, std::int32_t& width, std::int32_t& height);

// A region of the parent in the parent's pixels. A region of a region lies
// inside its parent's rectangle; a region of a 0 × 0 texture has coordinates 0.
// The parent must outlive the region.
TextureHandlePtr CreateSubTexture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                  const TextureHandlePtr& parent);

// 16 × 4 adjacent cells, row by row from the parent's left edge, starting at top.
void CreateSubTextureGrid(const TextureHandlePtr& parent, std::int32_t top, std::int32_t cell_width,
                          std::int32_t cell_height, TextureHandlePtr (&out)[64]);

}  // namespace Orvin::Resource::TextureManager
