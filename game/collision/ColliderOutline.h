#pragma once

#include <array>

#include "engine/math/Matrix.h"
#include "game/collision/CollisionRect.h"
#include "game/collision/Quadrangle.h"

namespace Orvin::Draw {
class C_PrimitiveDrawer;
}

namespace Game::Collision {

// The primitive programs' vertex: position, then colour.
struct S_PrimitiveVertex {
    float m_x, m_y, m_z;
    float m_r, m_g, m_b, m_a;
};
static_assert(sizeof(S_PrimitiveVertex) == 28, "the primitive programs read 28-byte vertices");

struct S_OutlineColour {
    float m_r, m_g, m_b, m_a;
};

// Four lines of a line list round a shape, at depth z.
using Outline = std::array<S_PrimitiveVertex, 8>;

Outline MakeOutline(const S_CollisionRect& rect, float z, const S_OutlineColour& colour);
Outline MakeOutline(const S_Quadrangle& quadrangle, float z, const S_OutlineColour& colour);

// Appends the outline to the drawer's vertex ring and draws it in world space
// (the drawer is applied by the caller). A drawer without a vertex buffer
// draws nothing.
void DrawOutline(Orvin::Draw::C_PrimitiveDrawer& drawer, const Orvin::Math::S_Matrix4x4& view,
                 const Orvin::Math::S_Matrix4x4& projection, const Outline& outline);

}  // namespace Game::Collision
