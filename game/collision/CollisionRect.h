#pragma once

namespace Game::Collision {

// Axis-aligned rectangle. In the game scene y points up, so m_min_y is the
// bottom edge.
struct S_CollisionRect {
    float m_min_x = 0.0f;
    float m_min_y = 0.0f;
    float m_max_x = 0.0f;
    float m_max_y = 0.0f;
};

}  // namespace Game::Collision
