#pragma once

#include "engine/math/Vector.h"

namespace Orvin::Draw {

// The textured, coloured vertex of the sprite and animation drawers (input
// layout "FetchShader": POSITION, COLOR, TEXCOORD). Colour channels 0 to 1.
struct S_SpriteVertex {
    Math::S_Vector3<float> m_position;
    Math::S_Vector4<float> m_color;
    Math::S_Vector2<float> m_uv;
};
static_assert(sizeof(S_SpriteVertex) == 36, "the sprite vertex is 36 bytes");

}  // namespace Orvin::Draw
