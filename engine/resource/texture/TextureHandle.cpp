/*
 * Represents whole textures and rectangles cut out of them with one handle type. A region's
 * texture coordinates are worked out once, at creation, from its parent's corners, while its view
 * is fetched through the parent at each request. The region therefore keeps a raw pointer to its
 * parent, and the order of the four corners is shared with the code that builds quads.
 */
#include "engine/resource/texture/TextureHandle.h"

#include "platform/gpu/GpuTexture.h"

namespace Orvin::Resource::TextureManager {

C_TextureHandle::~C_TextureHandle() { Platform::Gpu::ReleaseAndClear(m_view); }

Math::S_Vector2<float> C_TextureHandle::GetUV(std::int32_t corner) const {
    return (corner >= 0 && corner < 4) ? m_uv[corner] : Math::S_Vector2<float>();
}

ShaderResourceView* C_TextureHandle::GetShaderResourceView() const {
    // Climbs one parent at a time, so a region of a region ends at the handle that has no parent.
    return m_parent != nullptr ? m_parent->GetShaderResourceView() : m_view;
}

void QueryTextureDimensions(ShaderResourceView* view, std::int32_t& width, std::int32_t& height) {
    width = 0;
    height = 0;
    if (view == nullptr) return;
    Platform::Gpu::C_GpuResource* resource = nullptr;
    view->GetResource(&resource);
    if (resource == nullptr) return;
    Platform::Gpu::C_GpuTexture2D* texture = nullptr;
    // A resource that is not a 2D texture leaves the size at 0 × 0.
    if (Platform::Gpu::Succeeded(resource->QueryTexture2D(&texture)) && texture != nullptr) {
        Platform::Gpu::S_Texture2DDesc desc;
        texture->GetDesc(&desc);
        width = static_cast<std::int32_t>(desc.m_width);
        height = static_cast<std::int32_t>(desc.m_height);
        Platform::Gpu::ReleaseAndClear(texture);
    }
    // GetResource handed out a reference of its own; without this release the texture would
    // outlive its view.
    Platform::Gpu::ReleaseAndClear(resource);
}

namespace {

// Where a fraction of the parent's extent lies between two parent coordinates.
// An extent of 0 has no fractions: its regions sit at the near edge.
float Lerp(float from, float to, std::int64_t numerator, float extent) {
    if (extent == 0.0f) return from;
    // Example: in a region that spans 0.25 to 0.75 and is 128 pixels wide, pixel 32 gives 0.25 +
    // 0.25 * 0.5 = 0.375.
    const float fraction = static_cast<float>(numerator) / extent;
    return from + fraction * (to - from);
}

}  // namespace

TextureHandlePtr CreateSubTexture(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                  const TextureHandlePtr& parent) {
    IC_TextureHandle* p = parent.Get();
    Utility::C_SharedPtr<C_TextureHandle> handle = Utility::MakeShared<C_TextureHandle>();
    // Without a parent the caller still gets a handle, with size 0 × 0 and no view.
    if (p == nullptr) return handle;
    const float parent_width = static_cast<float>(p->GetWidth());
    const float parent_height = static_cast<float>(p->GetHeight());
    // The parent's own rectangle: the whole square for a texture, less for a region.
    const Math::S_Vector2<float> from = p->GetUV(0);
    const Math::S_Vector2<float> to = p->GetUV(3);
    const float left = Lerp(from.m_x, to.m_x, x, parent_width);
    // The sum is taken in 64 bits, as two large 32-bit values could overflow.
    const float right = Lerp(from.m_x, to.m_x, std::int64_t{x} + width, parent_width);
    const float top = Lerp(from.m_y, to.m_y, y, parent_height);
    const float bottom = Lerp(from.m_y, to.m_y, std::int64_t{y} + height, parent_height);
    handle->m_uv[0] = Math::S_Vector2<float>(left, top);
    handle->m_uv[1] = Math::S_Vector2<float>(right, top);
    handle->m_uv[2] = Math::S_Vector2<float>(left, bottom);
    handle->m_uv[3] = Math::S_Vector2<float>(right, bottom);
    handle->m_parent = p;
    handle->m_width = width;
    handle->m_height = height;
    return handle;
}

void CreateSubTextureGrid(const TextureHandlePtr& parent, std::int32_t top, std::int32_t cell_width,
                          std::int32_t cell_height, TextureHandlePtr (&out)[64]) {
    // Example: out[37] is row 2, column 5, so its top left pixel is (5 * cell_width, top + 2 *
    // cell_height).
    for (std::int32_t row = 0; row < 4; ++row)
        for (std::int32_t column = 0; column < 16; ++column)
            out[16 * row + column] =
                CreateSubTexture(column * cell_width, top + row * cell_height, cell_width, cell_height, parent);
}

}  // namespace Orvin::Resource::TextureManager
