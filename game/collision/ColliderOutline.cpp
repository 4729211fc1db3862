/*
 * Builds the debug outline of a collider and draws it. Both shapes are reduced to four corners,
 * which become four separate line segments of two vertices each. Drawing sets the transforms,
 * appends those vertices to the drawer's buffer, then issues a draw for just that range.
 */
#include "game/collision/ColliderOutline.h"

#include "engine/d3d11/RenderStates.h"
#include "engine/draw/PrimitiveDrawer.h"

namespace Game::Collision {

namespace {

using Point = Orvin::Math::S_Vector2<float>;

Outline Lines(const Point (&corners)[4], float z, const S_OutlineColour& c) {
    Outline outline;
    for (int i = 0; i < 4; ++i) {
        const Point& from = corners[i];
        // The remainder closes the shape: the fourth edge runs from corner 3 back to corner 0.
        const Point& to = corners[(i + 1) % 4];
        outline[2 * i] = S_PrimitiveVertex{from.m_x, from.m_y, z, c.m_r, c.m_g, c.m_b, c.m_a};
        outline[2 * i + 1] = S_PrimitiveVertex{to.m_x, to.m_y, z, c.m_r, c.m_g, c.m_b, c.m_a};
    }
    return outline;
}

}  // namespace

Outline MakeOutline(const S_CollisionRect& r, float z, const S_OutlineColour& colour) {
    // Corners must follow the perimeter, or the lines would cross the shape diagonally.
    const Point corners[4] = {Point(r.m_min_x, r.m_min_y), Point(r.m_min_x, r.m_max_y), Point(r.m_max_x, r.m_max_y),
                              Point(r.m_max_x, r.m_min_y)};
    return Lines(corners, z, colour);
}

Outline MakeOutline(const S_Quadrangle& q, float z, const S_OutlineColour& colour) {
    const Point corners[4] = {q.m_lower_left, q.m_lower_right, q.m_upper_right, q.m_upper_left};
    return Lines(corners, z, colour);
}

void DrawOutline(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                 const Orvin::Math::S_Matrix4x4& projection, const Outline& outline) {
    Orvin::D3D11::GeneralBuffer* buffer = drawer.m_vertex_buffer.Get();
    // The stride is a divisor below, so zero has to stop here.
    if (buffer == nullptr || buffer->m_context == nullptr || drawer.m_vertex_stride == 0) return;
    Orvin::D3D11::SetTransformConstants(Orvin::Math::MakeIdentityMatrix(), view, projection);
    if (!buffer->Append(outline.data(), sizeof(outline))) return;
    // Draw takes its start as a vertex index, so the byte offset is divided by the stride: 280
    // bytes at stride 28 is vertex 10.
    buffer->m_context->Draw(static_cast<std::uint32_t>(outline.size()), buffer->m_last_offset / drawer.m_vertex_stride);
}

}  // namespace Game::Collision
