#pragma once

#include <cstdint>

#include "engine/d3d11/GeneralBuffer.h"
#include "engine/draw/DrawerBase.h"
#include "engine/utility/UniquePtr.h"

namespace Orvin::Draw {

using GeneralBufferPtr = Utility::C_UniquePtr<D3D11::GeneralBuffer, Utility::S_DefaultDeleter<D3D11::GeneralBuffer>>;

// One dynamic vertex buffer that the owner appends vertices to and draws from:
// Draw(vertex count, last offset / stride).
class C_PrimitiveDrawer : public C_DrawerBase {
public:
    C_PrimitiveDrawer();
    virtual ~C_PrimitiveDrawer();

    // The vertex buffer at input slot 0 with the vertex stride, offset 0.
    void BindBuffers() override;

    std::uint32_t m_vertex_stride = 0;
    GeneralBufferPtr m_vertex_buffer;
};

}  // namespace Orvin::Draw
