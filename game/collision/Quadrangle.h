#pragma once

#include "engine/math/Vector.h"

namespace Game::Collision {

// Four named corners. The stored order is not the perimeter order: walking
// round the shape visits upper left, upper right, lower right, lower left.
struct S_Quadrangle {
    Orvin::Math::S_Vector2<float> m_upper_left;
    Orvin::Math::S_Vector2<float> m_upper_right;
    Orvin::Math::S_Vector2<float> m_lower_left;
    Orvin::Math::S_Vector2<float> m_lower_right;
};

}  // namespace Game::Collision
