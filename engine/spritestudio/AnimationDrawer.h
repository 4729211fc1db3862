#pragma once

#include <cstdint>

#include "engine/draw/PrimitiveDrawer.h"
#include "engine/draw/SamplerHandle.h"
#include "engine/draw/SpriteVertex.h"
#include "engine/math/Matrix.h"
#include "engine/spritestudio/DrawRequest.h"
#include "engine/spritestudio/SSData.h"

namespace Orvin::SpriteStudio {

// Draws the frame's queued animations: every visible part of a request, in
// draw order, as one textured quad with its own world matrix.
class C_AnimationDrawer {
public:
    // Vertex ring: 2,048 quads before it restarts.
    static constexpr std::uint32_t kVertexBufferSize = 0x48000;
    static constexpr std::uint32_t kVertexStride = sizeof(Draw::S_SpriteVertex);

    C_AnimationDrawer();
    ~C_AnimationDrawer();
    C_AnimationDrawer(const C_AnimationDrawer&) = delete;
    C_AnimationDrawer& operator=(const C_AnimationDrawer&) = delete;

    // Shaders "VertexShader", "PixelShader" and "FetchShader" by name, a linear
    // wrapping sampler and the vertex ring. Once, after the shaders are registered.
    void Initialize();
    // Binds the drawer's state and empties the queue.
    void BeginFrame();
    // Binds the same state and keeps the queue.
    void SetRenderState();
    // Draws every queued request; the queue stays until the next BeginFrame.
    void Draw();

    void Push(const S_DrawRequest& request) { m_requests.push_back(request); }

    // One part's four vertices: the quad's corners for the mirror flags, the
    // corner colours with the opacity, the cell region's texture corners.
    static void BuildPartVertices(const S_PartState& state, bool reverse_x, bool reverse_y,
                                  const Vector<S_CellData>& cells, Draw::S_SpriteVertex (&vertices)[4]);
    // The part's world matrix for the placement, transposed for the constant buffer.
    static Math::S_Matrix4x4 CalculatePartMatrix(const S_PartState& state, const Math::S_Vector3<float>& position,
                                                 const Math::S_Vector2<float>& scale, bool reverse_x, bool reverse_y);

    Draw::C_PrimitiveDrawer m_primitive_drawer;
    std::uint32_t m_sampler_slot = 0;
    Utility::C_SharedPtr<Draw::SamplerManager::IC_SamplerHandle> m_sampler;
    Math::S_Matrix4x4 m_view;
    Math::S_Matrix4x4 m_projection;
    Utility::C_SharedPtr<Resource::ShaderManager::IC_ShaderObject> m_vertex_shader;
    DrawRequestList m_requests;

private:
    void BindState();
    void DrawRequest(const S_DrawRequest& request);

    // One request's parts by draw order, rebuilt for each request; its room stays.
    Vector<const S_PartData*> m_parts_by_order;
    // False while a shader of the set is missing: nothing is drawn then, rather
    // than drawing with whatever another drawer left bound.
    bool m_is_state_complete = false;
};

}  // namespace Orvin::SpriteStudio
