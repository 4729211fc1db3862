#pragma once

#include <cstdint>

#include "engine/resource/shader/ShaderObject.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::Draw {

// The shader set and topology of one kind of draw, bound through the
// render-state cache so that consecutive draws with the same set bind nothing.
class C_DrawerBase {
public:
    using ShaderPtr = Utility::C_SharedPtr<Resource::ShaderManager::IC_ShaderObject>;

    void SetVertexShader(ShaderPtr shader);
    void SetPixelShader(ShaderPtr shader);
    void SetFetchShader(ShaderPtr shader);

    // Binds input layout, vertex shader, pixel shader and topology where they
    // differ from the cache. With an empty shader reference nothing is bound
    // for that stage and the result is false: the caller skips its draw.
    bool Apply();

    virtual void BindBuffers() = 0;

    ShaderPtr m_vertex_shader;
    ShaderPtr m_pixel_shader;
    ShaderPtr m_fetch_shader;
    std::uint32_t m_primitive_topology = 0;

protected:
    C_DrawerBase() = default;
    C_DrawerBase(const C_DrawerBase&) = delete;
    C_DrawerBase& operator=(const C_DrawerBase&) = delete;
    // Releases the fetch shader, the pixel shader and the vertex shader.
    ~C_DrawerBase();
};

}  // namespace Orvin::Draw
