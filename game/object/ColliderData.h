#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/Quadrangle.h"

namespace Game::Object {

// What an object needs to add one attack or defense quadrangle; the corners
// are relative to the object.
struct S_QuadrangleColliderData {
    std::uint32_t m_hit_mask = 1;
    Orvin::String m_callback_name;
    Collision::S_Quadrangle m_corners;
    Orvin::String m_name;
};

// What an object needs to add one terrain box; the corners are relative to the
// object.
struct S_Box2DColliderData {
    std::uint32_t m_hit_mask = 1;
    Collision::CollisionCallback m_callback = nullptr;
    Orvin::Math::S_Vector2<float> m_min;
    Orvin::Math::S_Vector2<float> m_max;
    Orvin::String m_name;
};

}  // namespace Game::Object
