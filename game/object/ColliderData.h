#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/Quadrangle.h"

namespace Game::Object {

class C_Object;

// An attack or defense quadrangle as a script describes it.
struct S_QuadrangleColliderData {
    std::uint32_t m_hit_mask = 1;  // eType bits
    Orvin::String m_callback_name;  // global Lua function called on hits
    Collision::S_Quadrangle m_corners;  // relative to the object
    Orvin::String m_name;
};

// A terrain box.
struct S_Box2DColliderData {
    std::uint32_t m_hit_mask = 1;
    Collision::CollisionCallback m_callback = nullptr;
    Orvin::Math::S_Vector2<float> m_min;  // relative to the object
    Orvin::Math::S_Vector2<float> m_max;
    Orvin::String m_name;
};

// Appends a terrain box made from the record to the owner's terrain colliders.
void AddTerrainBox(C_Object& owner, const S_Box2DColliderData& data);

}  // namespace Game::Object
