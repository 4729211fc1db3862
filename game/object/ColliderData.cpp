/*
 * Turns a terrain box record into a collider tied to its owner.
 */
#include "game/object/ColliderData.h"

#include "game/collision/Box2DCollider.h"
#include "game/object/Object.h"

namespace Game::Object {

void AddTerrainBox(C_Object& owner, const S_Box2DColliderData& data) {
    auto collider = Collision::MakeBox2DCollider(&owner);
    collider->m_hit_mask = data.m_hit_mask;
    collider->SetCallback(data.m_callback);
    collider->m_rect = Collision::S_CollisionRect{data.m_min.m_x, data.m_min.m_y, data.m_max.m_x, data.m_max.m_y};
    collider->m_name = data.m_name;
    collider->m_kind = Collision::COLLIDER_KIND_TERRAIN;
    // Adding through the list also marks it as having held an entry, by which the collision pass
    // finds the owner.
    owner.m_terrain_colliders.push_back(collider);
}

}  // namespace Game::Object
